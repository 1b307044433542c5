Minimize
 obj: x
Subject To
 c1: 1e31 x >= 1
End
