' VBScript sample
Option Explicit
Rem A remark line
Dim count, name, total
Const LIMIT = &HFF&
count = 0 : name = "say ""hi"""
total = 3.5E2 + &O17 + 12%

Public Function Add(ByVal a, ByRef b)
    If a > LIMIT Then Exit Function
    If a > 0 Then
        Add = a + b
    ElseIf a < 0 Then
        Add = b
    Else
        Add = 0
    End If
End Function

Private Sub Main()
    Dim i
    For i = 1 To 10 Step 2
        If i Mod 3 = 0 Then Exit For
        count = count + 1
    Next
    Do While count > 0
        count = count - 1
    Loop
    While total > 0
        total = total - 1
    Wend
    Select Case name
        Case "a": MsgBox "A"
        Case Else: MsgBox #1/1/2024#
    End Select
    With Response
        .Write "done"
    End With
End Sub

Class Cart
    Private items
    Public Property Get Size()
        Size = 0
    End Property
End Class
