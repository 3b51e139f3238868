' The documents' change counts (DocState.cpp). Per document counted: the key the program gave it, the
' document while it is open, its count. Globals, not module variables: Basic sets module variables anew at
' each run that starts from outside, and each listener call is one. Counts returns Array(count, failure,
' closed, read, text, meta). The first change after a read also leaves an empty file at the note the
' program named (sNote, a file URL; empty: the one named before), which a read removes: the program
' knows of a change it never read, once the office is gone, without a call.
Option Explicit

Global aQuorDoc() As Object
Global aQuorKey() As Long
Global aQuorChanges() As Long
Global aQuorSaving() As Boolean
Global aQuorNote() As String
Global aQuorNoted() As Boolean
Global nQuorDocs As Long
Global oQuorCount As Object
Global oQuorSaves As Object

Function Counts(oDoc As Variant, nKey As Long, nKnown As Long, bPages As Boolean, bLayout As Boolean, sNote As String) As Variant
    On Error GoTo Failed
    Dim i As Long, oCtl As Object, n As Long, aRead As Variant, bClosed As Boolean
    i = nQuorDocs - 1
    Do While i >= 0
        If aQuorKey(i) = nKey Then Exit Do
        i = i - 1
    Loop
    If i < 0 Then
        If IsNull(oDoc) Then
            Counts = Array(-1, "not counted")
            Exit Function
        End If
        i = nQuorDocs
        ReDim Preserve aQuorDoc(i) As Object
        ReDim Preserve aQuorKey(i) As Long
        ReDim Preserve aQuorChanges(i) As Long
        ReDim Preserve aQuorSaving(i) As Boolean
        ReDim Preserve aQuorNote(i) As String
        ReDim Preserve aQuorNoted(i) As Boolean
        aQuorDoc(i) = oDoc
        aQuorKey(i) = nKey
        aQuorChanges(i) = 0
        aQuorSaving(i) = False
        aQuorNote(i) = ""
        aQuorNoted(i) = False
        nQuorDocs = i + 1
        If IsNull(oQuorCount) Then
            oQuorCount = CreateUnoListener("QuorCount_", "com.sun.star.util.XModifyListener")
            oQuorSaves = CreateUnoListener("QuorSaves_", "com.sun.star.document.XDocumentEventListener")
        End If
        oDoc.addModifyListener(oQuorCount)
        oDoc.addDocumentEventListener(oQuorSaves)
    End If
    bClosed = IsNull(aQuorDoc(i))
    If bPages And Not bClosed Then
        oCtl = oDoc.getCurrentController()
        If Not IsNull(oCtl) Then n = oCtl.PageCount
    End If
    If bLayout And Not bClosed And aQuorChanges(i) <> nKnown Then
        aRead = Layout(oDoc)
        If UBound(aRead) > 1 Then
            Counts = Array(-1, aRead(2))
            Exit Function
        End If
        Noted i, sNote
        Counts = Array(aQuorChanges(i), "", bClosed, True, aRead(0), aRead(1))
    Else
        Noted i, sNote
        Counts = Array(aQuorChanges(i), "", bClosed, False, "", "")
    End If
    Exit Function
Failed:
    Counts = Array(-1, Error$)
End Function

' The changes up to here are read now: the note tells of later ones only.
Private Sub Noted(i As Long, sNote As String)
    If sNote <> "" Then aQuorNote(i) = sNote
    If Not aQuorNoted(i) Then Exit Sub
    aQuorNoted(i) = False
    If FileExists(aQuorNote(i)) Then Kill aQuorNote(i)
End Sub

Private Function CountedAt(oDoc As Variant) As Long
    Dim i As Long
    For i = 0 To nQuorDocs - 1
        If Not IsNull(aQuorDoc(i)) Then
            If EqualUnoObjects(aQuorDoc(i), oDoc) Then
                CountedAt = i
                Exit Function
            End If
        End If
    Next
    CountedAt = -1
End Function

' A reset of the modified flag (a save, changes discarded) changes no text: no count; nor does a store.
Sub QuorCount_modified(oEvent As Variant)
    On Error Resume Next
    Dim i As Long
    i = CountedAt(oEvent.Source)
    If i < 0 Then Exit Sub
    If aQuorSaving(i) Then Exit Sub
    If Not oEvent.Source.isModified() Then Exit Sub
    aQuorChanges(i) = aQuorChanges(i) + 1
    If aQuorNoted(i) Or aQuorNote(i) = "" Then Exit Sub
    Dim n As Integer
    n = FreeFile
    Open aQuorNote(i) For Output As #n
    Close #n
    aQuorNoted(i) = True
End Sub

' A store changes the document's statistics and fields as it writes: no change of the user's either.
Sub QuorSaves_documentEventOccured(oEvent As Variant)
    On Error Resume Next
    Dim i As Long, sName As String
    sName = oEvent.EventName
    If Left(sName, 6) <> "OnSave" And Left(sName, 8) <> "OnCopyTo" Then Exit Sub
    i = CountedAt(oEvent.Source)
    If i < 0 Then Exit Sub
    aQuorSaving(i) = Right(sName, 4) <> "Done" And Right(sName, 6) <> "Failed"
End Sub

Sub QuorSaves_disposing(oEvent As Variant)
End Sub

Sub QuorCount_disposing(oEvent As Variant)
    On Error Resume Next
    Dim i As Long
    i = CountedAt(oEvent.Source)
    If i >= 0 Then aQuorDoc(i) = Nothing
End Sub
