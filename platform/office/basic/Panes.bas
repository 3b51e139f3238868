' The panes' guards (PaneGuard.cpp). Globals, not module variables: Basic sets module variables anew at each
' run that starts from outside, and every listener call is one. A guard: its frame, layout manager, the
' providers around its interceptor, whether the bars stay hidden, how often they were hidden again.
Option Explicit

Global aQuorFrame(31) As Object
Global aQuorLayout(31) As Object
Global aQuorSlave(31) As Object
Global aQuorMaster(31) As Object
Global aQuorCatch(31) As Object
Global bQuorUsed(31) As Boolean
Global bQuorHidden(31) As Boolean
Global nQuorAgain(31) As Long
Global nQuorPending(31) As Long
Global bQuorPosted(31) As Boolean
Global oQuorBars As Object
Global oQuorLater As Object
Global sQuorBlocked As String
Global bQuorHiding As Boolean

' The frame by its name, among the office's frames: the program hands the office no object, not even a
' proxy of the office's own (Basic asks such an argument about its interfaces across the pipe).
Function GuardFrame(sName As String, sBlocked As String) As Variant
    On Error GoTo Failed
    Dim i As Long, oFrames As Object, oFrame As Object
    oFrames = StarDesktop.getFrames()
    For i = 0 To oFrames.getCount() - 1
        If oFrames.getByIndex(i).getName() = sName Then oFrame = oFrames.getByIndex(i)
    Next
    If IsNull(oFrame) Then
        GuardFrame = Array(-1, "no frame " & sName)
        Exit Function
    End If
    i = 0
    Do While i <= 31
        If Not bQuorUsed(i) Then Exit Do
        i = i + 1
    Loop
    If i > 31 Then
        GuardFrame = Array(-1, "too many panes")
        Exit Function
    End If
    sQuorBlocked = sBlocked
    aQuorFrame(i) = oFrame
    bQuorHidden(i) = False
    nQuorAgain(i) = 0
    aQuorCatch(i) = CreateUnoListener("QuorPane" & i & "_", "com.sun.star.frame.XDispatchProviderInterceptor")
    oFrame.registerDispatchProviderInterceptor(aQuorCatch(i))
    bQuorUsed(i) = True
    If IsNull(oQuorBars) Then oQuorBars = CreateUnoListener("QuorBars_", "com.sun.star.frame.XLayoutManagerListener")
    aQuorLayout(i) = oFrame.LayoutManager
    If Not IsNull(aQuorLayout(i)) Then aQuorLayout(i).addLayoutManagerEventListener(oQuorBars)
    GuardFrame = Array(i, "")
    Exit Function
Failed:
    GuardFrame = Array(-1, Error$)
End Function

Function ReleaseFrame(i As Long) As Variant
    On Error Resume Next
    If i >= 0 And i <= 31 Then
        If bQuorUsed(i) Then
            bQuorUsed(i) = False
            bQuorHidden(i) = False
            If Not IsNull(aQuorLayout(i)) Then aQuorLayout(i).removeLayoutManagerEventListener(oQuorBars)
            aQuorFrame(i).releaseDispatchProviderInterceptor(aQuorCatch(i))
            aQuorFrame(i) = Nothing
            aQuorLayout(i) = Nothing
            aQuorCatch(i) = Nothing
            aQuorSlave(i) = Nothing
            aQuorMaster(i) = Nothing
        End If
    End If
    ReleaseFrame = Array(1, "")
End Function

'  The interceptor leaves the frame while it loads, and comes back after: the office ends when it swaps
' the component of a frame that has an interceptor made in Basic.
Function Unhook(i As Long) As Variant
    On Error Resume Next
    If bQuorUsed(i) Then aQuorFrame(i).releaseDispatchProviderInterceptor(aQuorCatch(i))
    Unhook = Array(1, "")
End Function

Function Rehook(i As Long) As Variant
    On Error GoTo Failed
    If bQuorUsed(i) Then
        aQuorCatch(i) = CreateUnoListener("QuorPane" & i & "_", "com.sun.star.frame.XDispatchProviderInterceptor")
        aQuorFrame(i).registerDispatchProviderInterceptor(aQuorCatch(i))
    End If
    Rehook = Array(1, "")
    Exit Function
Failed:
    Rehook = Array(-1, Error$)
End Function

Function SetBars(i As Long, bOn As Boolean) As Variant
    On Error GoTo Failed
    bQuorHidden(i) = Not bOn
    bQuorHiding = True
    SwitchBars(aQuorFrame(i), bOn)
    bQuorHiding = False
    SetBars = Array(1, "")
    Exit Function
Failed:
    bQuorHiding = False
    SetBars = Array(-1, Error$)
End Function

Function HiddenAgain(i As Long) As Variant
    HiddenAgain = Array(nQuorAgain(i), "")
End Function

' Each step on its own: a bar the office lacks is skipped. The office shows a hidden status bar again by
' itself a few seconds later: only one that is gone stays away.
Sub SwitchBars(oFrame As Object, bOn As Boolean)
    On Error Resume Next
    Dim oLM As Object, aBars As Variant, i As Long
    oLM = oFrame.LayoutManager
    aBars = Array("private:resource/menubar/menubar", "private:resource/toolbar/standardbar", _
        "private:resource/toolbar/textobjectbar", "private:resource/toolbar/drawbar", _
        "private:resource/statusbar/statusbar")
    oLM.AutomaticToolbars = bOn
    For i = 0 To 4
        If bOn Then
            oLM.createElement(aBars(i))
            oLM.showElement(aBars(i))
        Else
            oLM.hideElement(aBars(i))
            If i = 4 Then oLM.destroyElement(aBars(i))
        End If
    Next
    If Not bOn Then oLM.hideElement("private:resource/progressbar/progressbar")
    oFrame.getController().getViewSettings().ShowRulers = bOn
End Sub

Function QueryIn(i As Long, oURL As Variant, sTarget As Variant, nFlags As Variant) As Object
    Dim sCmd As String, n As Long
    sCmd = oURL.Complete
    n = InStr(1, sCmd, "?", 0)
    If n > 0 Then sCmd = Left(sCmd, n - 1)
    If InStr(1, sQuorBlocked, "|" & sCmd & "|", 0) > 0 Then Exit Function
    If Not IsNull(aQuorSlave(i)) Then QueryIn = aQuorSlave(i).queryDispatch(oURL, sTarget, nFlags)
End Function

Function QueriesIn(i As Long, aRequests As Variant) As Variant
    Dim k As Long, n As Long, oD As Object
    n = UBound(aRequests) - LBound(aRequests)
    If n < 0 Then
        QueriesIn = Array()
        Exit Function
    End If
    Dim aOut(n) As Object
    For k = 0 To n
        aOut(k) = QueryIn(i, aRequests(LBound(aRequests) + k).FeatureURL, aRequests(LBound(aRequests) + k).FrameName, _
            aRequests(LBound(aRequests) + k).SearchFlags)
    Next
    QueriesIn = aOut
End Function

' A bar the office shows by itself while the pane keeps its bars hidden goes again, once the office is
' done with what showed it (hiding a bar while the office lays out a new view can end the office). The
' progress bar of loads and insertions goes too, uncounted: it would stay at the bottom, empty, without a
' status bar to live in. Pending work: 1 the progress bar, 2 the other bars.
Sub QuorBars_layoutEvent(oEvent As Variant, nWhat As Variant, aInfo As Variant)
    On Error Resume Next
    Dim i As Long, sName As String
    If bQuorHiding Then Exit Sub
    If nWhat <> com.sun.star.frame.LayoutManagerEvents.UIELEMENT_VISIBLE And _
       nWhat <> com.sun.star.frame.LayoutManagerEvents.VISIBLE Then Exit Sub
    For i = 0 To 31
        If bQuorUsed(i) And bQuorHidden(i) Then
            If EqualUnoObjects(aQuorLayout(i), oEvent.Source) Then Exit For
        End If
    Next
    If i > 31 Then Exit Sub
    sName = ""
    If nWhat = com.sun.star.frame.LayoutManagerEvents.UIELEMENT_VISIBLE Then sName = aInfo
    If Left(sName, 29) = "private:resource/progressbar/" Then
        nQuorPending(i) = nQuorPending(i) Or 1
    Else
        nQuorPending(i) = nQuorPending(i) Or 2
    End If
    If bQuorPosted(i) Then Exit Sub
    bQuorPosted(i) = True
    If IsNull(oQuorLater) Then oQuorLater = CreateUnoListener("QuorLater_", "com.sun.star.awt.XCallback")
    createUnoService("com.sun.star.awt.AsyncCallback").addCallback(oQuorLater, i)
End Sub

Sub QuorLater_notify(aData As Variant)
    bQuorPosted(aData) = False
    Settle(aData)
End Sub

' Does guard i's pending work now.
Sub Settle(i As Long)
    On Error Resume Next
    Dim k As Long
    k = nQuorPending(i)
    nQuorPending(i) = 0
    If k = 0 Or Not bQuorUsed(i) Or Not bQuorHidden(i) Then Exit Sub
    bQuorHiding = True
    If (k And 2) <> 0 Then
        nQuorAgain(i) = nQuorAgain(i) + 1
        SwitchBars(aQuorFrame(i), False)
    Else
        aQuorLayout(i).hideElement("private:resource/progressbar/progressbar")
    End If
    bQuorHiding = False
End Sub

' The bars shown (resource names, "rulers" while rulers show), the guard's pending work done first.
Function VisibleBars(i As Long) As Variant
    On Error GoTo Failed
    Dim oLM As Object, aEl As Variant, k As Long, sOut As String, sName As String, sProgress As String
    Settle(i)
    oLM = aQuorLayout(i)
    aEl = oLM.getElements()
    sOut = ""
    For k = LBound(aEl) To UBound(aEl)
        sName = aEl(k).ResourceURL
        If oLM.isElementVisible(sName) Then sOut = sOut & sName & Chr(10)
    Next
    sProgress = "private:resource/progressbar/progressbar"
    If oLM.isElementVisible(sProgress) Then sOut = sOut & sProgress & Chr(10)
    If aQuorFrame(i).getController().getViewSettings().ShowRulers Then sOut = sOut & "rulers" & Chr(10)
    VisibleBars = Array(1, "", sOut)
    Exit Function
Failed:
    VisibleBars = Array(-1, Error$)
End Function

Sub QuorBars_disposing(oEvent As Variant)
End Sub
