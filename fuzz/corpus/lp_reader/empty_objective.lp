Minimize
 obj:
Subject To
 r: x + y <= 1
End
