' Walks a document paragraph by paragraph inside the office: over the pipe each paragraph would cost a round
' trip. Word paragraphs in document order: body and cell paragraphs, and one extra paragraph per table row end.
' Layout returns Array(text, meta): the Word-rule text, and per paragraph a record "<kind><table><story>;"
' with kind p (mark CR), e (last paragraph of the body), c (last paragraph of a cell: CR BEL) or
' r (end of a row: CR BEL), table "t" when a table stands between it and the paragraph before in its story.
' Paragraphs returns the paragraph objects for the wanted (ascending, 1-based) numbers.
' Errors never reach the office's message box (it would wait for a click): both return the error text
' in a result of another length.
Option Explicit

' Only our calls run Basic: nothing of ours in Basic runs inside the office's handling of a key (Basic
' dispatches waiting events as it runs; the counts are kept in Python, python/QuorCounts.py).
Private sText As String, sMeta As String, nNext As Long, nCount As Long, aWant As Variant, aFound As Variant, _
    nWant As Long, bCollect As Boolean

Function Layout(oDoc As Object) As Variant
    On Error GoTo Failed
    sText = "" : sMeta = "" : nNext = 0 : nCount = 0 : bCollect = False
    WalkText(oDoc.getText(), 0, False)
    Layout = Array(sText, sMeta)
    Exit Function
Failed:
    Layout = Array("", "", Error$)
End Function

Function Paragraphs(oDoc As Object, aWanted As Variant) As Variant
    On Error GoTo Failed
    sText = "" : sMeta = "" : nNext = 0 : nCount = 0 : bCollect = True
    aWant = aWanted : nWant = LBound(aWant)
    Dim aOut() As Variant
    ReDim aOut(UBound(aWant) - LBound(aWant))
    aFound = aOut
    WalkText(oDoc.getText(), 0, False)
    Paragraphs = aFound
    Exit Function
Failed:
    Paragraphs = Array(Error$)
End Function

Function SetTexts(oDoc As Object, aWanted As Variant, aTexts As Variant, sOnlyIf As String) As Variant
    On Error GoTo Failed
    Dim aPara As Variant, i As Long, n As Long
    aPara = Paragraphs(oDoc, aWanted)
    If UBound(aPara) - LBound(aPara) <> UBound(aWanted) - LBound(aWanted) Then
        SetTexts = Array(-1, aPara(LBound(aPara)))
        Exit Function
    End If
    n = 0
    ' The views catch up once, after the last change, instead of after each one.
    oDoc.lockControllers()
    For i = LBound(aPara) To UBound(aPara)
        If IsObject(aPara(i)) Then
            If Not IsNull(aPara(i)) Then
                If sOnlyIf = "" Or InStr(1, aPara(i).getString(), sOnlyIf, 0) > 0 Then
                    aPara(i).setString(aTexts(i - LBound(aPara) + LBound(aTexts)))
                    n = n + 1
                End If
            End If
        End If
    Next
    oDoc.unlockControllers()
    SetTexts = Array(n, "")
    Exit Function
Failed:
    If oDoc.hasControllersLocked() Then oDoc.unlockControllers()
    SetTexts = Array(-1, Error$)
End Function

Function SetTagged(oDoc As Object, sTag As String, aWanted As Variant, aTexts As Variant) As Variant
    On Error GoTo Failed
    Dim oDesc As Object, oFound As Object, oRange As Object, oCur As Object, oPrev As Object
    Dim i As Long, k As Long, n As Long, w As Long, bSame As Boolean
    Dim aCur() As Object, aText() As String
    oDesc = oDoc.createSearchDescriptor()
    oDesc.setSearchString(sTag)
    oDesc.SearchRegularExpression = False
    oDesc.SearchCaseSensitive = True
    oFound = oDoc.findAll(oDesc)
    ' The paragraphs first, all found before any changes: a change drops the finds inside it.
    ReDim aCur(UBound(aWanted) - LBound(aWanted))
    ReDim aText(UBound(aWanted) - LBound(aWanted))
    k = 0 : n = 0 : w = LBound(aWanted)
    For i = 0 To oFound.getCount() - 1
        If w > UBound(aWanted) Then Exit For
        oRange = oFound.getByIndex(i)
        oCur = oRange.getText().createTextCursorByRange(oRange.getStart())
        oCur.gotoStartOfParagraph(False)
        bSame = False
        If Not IsNull(oPrev) Then
            If EqualUnoObjects(oPrev.getText(), oCur.getText()) Then
                bSame = (oCur.getText().compareRegionStarts(oPrev, oCur) = 0)
            End If
        End If
        If Not bSame Then
            k = k + 1
            oPrev = oCur
            If aWanted(w) = k Then
                aCur(n) = oCur.getText().createTextCursorByRange(oCur.getStart())
                aText(n) = aTexts(w - LBound(aWanted) + LBound(aTexts))
                n = n + 1
                w = w + 1
            End If
        End If
    Next
    oDoc.lockControllers()
    For i = 0 To n - 1
        aCur(i).gotoEndOfParagraph(True)
        aCur(i).setString(aText(i))
    Next
    oDoc.unlockControllers()
    SetTagged = Array(n, "")
    Exit Function
Failed:
    If oDoc.hasControllersLocked() Then oDoc.unlockControllers()
    SetTagged = Array(-1, Error$)
End Function

' The office's one way to put a paragraph in front of a table that opens its text. The paragraph object
' goes before the call returns: one that lived on would read as empty once text is put in.
Function ParagraphBefore(oDoc As Object, oTable As Object) As Variant
    On Error GoTo Failed
    Dim oPara As Object
    oPara = oDoc.createInstance("com.sun.star.text.Paragraph")
    oDoc.getText().insertTextContentBefore(oPara, oTable)
    oPara = Nothing
    ParagraphBefore = Array(1, "")
    Exit Function
Failed:
    ParagraphBefore = Array(-1, Error$)
End Function

' Each part Array(oTarget, oFrom, oTo, nToLen, bText): the target is emptied, the source's text from the
' start of oFrom to the start of oTo (nToLen < 0) or to its character nToLen is pasted in front of the
' target's own empty paragraph, and the target is written as Word 97 into a stream. Returns per part the
' stream and the target's text as Layout reads it (empty unless bText). The source's selection comes back
' once, after the last part.
Function CopyOut(oSrc As Object, aParts As Variant) As Variant
    On Error GoTo Failed
    Dim i As Long, k As Long, aPart As Variant, oSel As Object, oEnd As Object, oCtl As Object
    Dim vPrev As Variant, oData As Object, oTarget As Object, oBody As Object, oAt As Object
    Dim oOut As Object, aRead As Variant
    Dim aProps(1) As New com.sun.star.beans.PropertyValue
    Dim aOut() As Variant
    ReDim aOut(2 * (UBound(aParts) - LBound(aParts)) + 1)
    oCtl = oSrc.getCurrentController()
    vPrev = oCtl.getSelection()
    k = 0
    For i = LBound(aParts) To UBound(aParts)
        aPart = aParts(i)
        oTarget = aPart(0)
        oSel = aPart(1).getText().createTextCursorByRange(aPart(1).getStart())
        oEnd = aPart(2).getText().createTextCursorByRange(aPart(2).getStart())
        If aPart(3) > 0 Then oEnd.goRight(aPart(3), False)
        oSel.gotoRange(oEnd.getStart(), True)
        oCtl.select(oSel)
        oData = oCtl.getTransferable()
        oBody = oTarget.getText()
        oBody.setString("")
        oAt = oBody.createTextCursorByRange(oBody.getStart())
        oBody.insertControlCharacter(oAt, com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK, False)
        oAt.goLeft(1, False)
        oTarget.getCurrentController().select(oAt)
        oTarget.getCurrentController().insertTransferable(oData)
        oOut = createUnoService("com.sun.star.io.SequenceOutputStream")
        aProps(0).Name = "FilterName" : aProps(0).Value = "MS Word 97"
        aProps(1).Name = "OutputStream" : aProps(1).Value = oOut
        oTarget.storeToURL("private:stream", aProps())
        aOut(k) = oOut
        aOut(k + 1) = ""
        If aPart(4) Then
            aRead = Layout(oTarget)
            If UBound(aRead) > 1 Then
                CopyOut = Array(aRead(2))
                Exit Function
            End If
            aOut(k + 1) = aRead(0)
        End If
        k = k + 2
    Next
    On Error Resume Next
    oCtl.select(vPrev)
    On Error GoTo 0
    CopyOut = aOut
    Exit Function
Failed:
    CopyOut = Array(Error$)
End Function

Private Sub Found(oPara As Variant)
    nCount = nCount + 1
    If bCollect Then
        Do While nWant <= UBound(aWant)
            If aWant(nWant) <> nCount Then Exit Do
            aFound(nWant - LBound(aWant)) = oPara
            nWant = nWant + 1
        Loop
    End If
End Sub

Private Sub WalkText(oText As Object, ByVal nStory As Long, ByVal bCell As Boolean)
    Dim oEnum As Object, oEl As Object, bAfter As Boolean, nLast As Long, bLastPara As Boolean
    oEnum = oText.createEnumeration()
    bAfter = False : nLast = -1 : bLastPara = False
    Do While oEnum.hasMoreElements()
        If bCollect Then
            If nWant > UBound(aWant) Then Exit Sub
        End If
        oEl = oEnum.nextElement()
        If oEl.supportsService("com.sun.star.text.Paragraph") Then
            If Not bCollect Then
                sText = sText & Replace(oEl.getString(), Chr(10), Chr(11)) & Chr(13)
                nLast = Len(sMeta)
                sMeta = sMeta & "p" & IIf(bAfter, "t", "-") & nStory & ";"
            End If
            Found(oEl)
            bAfter = False : bLastPara = True
        ElseIf oEl.supportsService("com.sun.star.text.TextTable") Then
            WalkTable(oEl)
            bAfter = True : bLastPara = False
        End If
    Loop
    If Not bCollect And bLastPara Then
        If bCell Then
            sText = sText & Chr(7)
            sMeta = Left(sMeta, nLast) & "c" & Mid(sMeta, nLast + 2)
        Else
            sMeta = Left(sMeta, nLast) & "e" & Mid(sMeta, nLast + 2)
        End If
    End If
End Sub

Private Sub WalkTable(oTable As Object)
    Dim aNames As Variant, i As Long, sRow As String, sCur As String
    aNames = oTable.getCellNames()
    sCur = ""
    For i = LBound(aNames) To UBound(aNames)
        sRow = RowOf(aNames(i))
        If sCur <> "" And sRow <> sCur Then RowEnd()
        sCur = sRow
        nNext = nNext + 1
        WalkText(oTable.getCellByName(aNames(i)), nNext, True)
    Next
    If sCur <> "" Then RowEnd()
End Sub

Private Sub RowEnd()
    If Not bCollect Then
        sText = sText & Chr(13) & Chr(7)
        sMeta = sMeta & "r-0;"
    End If
    Found(Empty)
End Sub

Private Function RowOf(sName As String) As String
    Dim i As Long, c As String, r As String
    r = ""
    For i = 1 To Len(sName)
        c = Mid(sName, i, 1)
        If c >= "0" And c <= "9" Then
            r = r & c
        ElseIf r <> "" Then
            Exit For
        End If
    Next
    RowOf = r
End Function
