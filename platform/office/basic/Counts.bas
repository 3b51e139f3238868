' The documents' change counts (DocState.cpp). Per document counted: the key the program gave it, the
' document while it is open, its count. Globals, not module variables: Basic sets module variables anew at
' each run that starts from outside, and each listener call is one. Counts returns Array(count, failure,
' closed, read, text, meta). The first change after a read also leaves an empty file at the note the
' program named (sNote, a file URL; empty: the one named before), which a read removes: the program
' knows of a change it never read, once the office is gone, without a call.
'
' The modify listener is called inside the office's own edits, a key being typed among them. Basic stops at
' the 16th step of a routine to dispatch the office's waiting events, and a second listener run in the same
' edit dispatched them too: a key dispatched there is handled inside the one before it, and Writer then
' inserts its buffered keys twice or drops them. So one listener, within a few steps, queues the event and
' posts a call back to the office's main loop, where the queue is counted (and the note left). A read, a
' store's bracket and a closing count the queue first, so each counts every change made before it.
Option Explicit

' One statement: the declarations of every module run again at each call from outside, a listener's too,
' and count among its steps.
Global aQuorDoc() As Object, aQuorKey() As Long, aQuorChanges() As Long, aQuorSaving() As Boolean, _
    aQuorNote() As String, aQuorNoted() As Boolean, nQuorDocs As Long, oQuorQueue As Object, _
    oQuorCount As Object, oQuorLater As Object, oQuorCounted As Object

Function Counts(oDoc As Variant, nKey As Long, nKnown As Long, bPages As Boolean, bLayout As Boolean, sNote As String) As Variant
    On Error GoTo Failed
    Dim i As Long, oCtl As Object, n As Long, aRead As Variant, bClosed As Boolean
    QuorDrain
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
            oQuorQueue = New Collection
            oQuorLater = CreateUnoService("com.sun.star.awt.AsyncCallback")
            oQuorCounted = CreateUnoListener("QuorCounted_", "com.sun.star.awt.XCallback")
            oQuorCount = CreateUnoListener("QuorCount_", "com.sun.star.util.XModifyListener")
        End If
        ' Called in this order: the event is queued before the call back is posted.
        oDoc.addModifyListener(oQuorCount)
    End If
    bClosed = IsNull(aQuorDoc(i))
    If bPages And Not bClosed Then
        oCtl = oDoc.getCurrentController()
        If Not IsNull(oCtl) Then n = oCtl.PageCount
        ' The layout just finished queued its changes too.
        QuorDrain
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

' Inside an edit (see above): each of these routines stays within 15 steps.
Sub QuorCount_modified(oEvent As Variant)
    QuorQueue oEvent
    QuorPostDrain
End Sub

Private Sub QuorQueue(oEvent As Variant)
    On Error Resume Next
    oQuorQueue.Add(oEvent)
End Sub

Private Sub QuorPostDrain()
    On Error Resume Next
    oQuorLater.addCallback(oQuorCounted, 0)
End Sub

Sub QuorCounted_notify(oData As Variant)
    QuorDrain
End Sub

' Counts the queue in its order. An entry is taken off before it is counted: a drain that dispatches the
' office's events may meet another one started there.
Private Sub QuorDrain()
    On Error GoTo Done
    Dim e As Variant
    If IsNull(oQuorQueue) Then Exit Sub
    Do While oQuorQueue.Count > 0
        e = oQuorQueue.Item(1)
        oQuorQueue.Remove(1)
        QuorCountEntry e
    Loop
Done:
End Sub

Private Sub QuorCountEntry(e As Variant)
    On Error Resume Next
    QuorChanged e.Source
End Sub

' A reset of the modified flag (a save, changes discarded) changes no text: no count; nor does a store.
Private Sub QuorChanged(oDoc As Variant)
    On Error Resume Next
    Dim i As Long
    i = CountedAt(oDoc)
    If i < 0 Then Exit Sub
    If aQuorSaving(i) Then Exit Sub
    If Not oDoc.isModified() Then Exit Sub
    aQuorChanges(i) = aQuorChanges(i) + 1
    If aQuorNoted(i) Or aQuorNote(i) = "" Then Exit Sub
    Dim n As Integer
    n = FreeFile
    Open aQuorNote(i) For Output As #n
    Close #n
    aQuorNoted(i) = True
End Sub

' A store of the program's changes the document's statistics and fields as it writes: no change of the
' user's either. The program brackets each store with Saving (one call before, one after, by the document's
' key); each counts the queue first, so the changes queued between the two are skipped.
Function Saving(nKey As Long, bOn As Boolean) As Variant
    On Error GoTo Failed
    Dim i As Long
    QuorDrain
    For i = 0 To nQuorDocs - 1
        If aQuorKey(i) = nKey Then aQuorSaving(i) = bOn
    Next
    Saving = Array(0, "")
    Exit Function
Failed:
    Saving = Array(-1, Error$)
End Function

' Before the office terminates: no listener of ours stays on a document and the queue is counted, for a
' release that reaches Basic after it is gone crashes the office.
Function Unhook() As Variant
    On Error Resume Next
    Dim i As Long
    QuorDrain
    For i = 0 To nQuorDocs - 1
        If Not IsNull(aQuorDoc(i)) Then
            aQuorDoc(i).removeModifyListener(oQuorCount)
        End If
    Next
    Unhook = Array(0, "")
End Function

Sub QuorCount_disposing(oEvent As Variant)
    On Error Resume Next
    Dim i As Long
    ' Its changes queued before it went are its own still.
    QuorDrain
    i = CountedAt(oEvent.Source)
    If i >= 0 Then aQuorDoc(i) = Nothing
End Sub
