Minimize
 obj: x1 + x2 + x3
Subject To
 cover1: x1 + x2 >= 1
 cover2: x2 + x3 >= 1
Binaries
 x1 x2 x3
End
