' The handlers of guard %1's interceptor, named as CreateUnoListener looks them up; the installer adds one
' copy per guard to the Panes module.
Function QuorPane%1_queryDispatch(oURL As Variant, sTarget As Variant, nFlags As Variant) As Object
    QuorPane%1_queryDispatch = QueryIn(%1, oURL, sTarget, nFlags)
End Function
Function QuorPane%1_queryDispatches(aRequests As Variant) As Variant
    QuorPane%1_queryDispatches = QueriesIn(%1, aRequests)
End Function
Function QuorPane%1_getSlaveDispatchProvider() As Object
    QuorPane%1_getSlaveDispatchProvider = aQuorSlave(%1)
End Function
Sub QuorPane%1_setSlaveDispatchProvider(oProvider As Variant)
    aQuorSlave(%1) = oProvider
End Sub
Function QuorPane%1_getMasterDispatchProvider() As Object
    QuorPane%1_getMasterDispatchProvider = aQuorMaster(%1)
End Function
Sub QuorPane%1_setMasterDispatchProvider(oProvider As Variant)
    aQuorMaster(%1) = oProvider
End Sub
