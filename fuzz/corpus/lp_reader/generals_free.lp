\ integer and free columns, an equality and an objective without constant
Minimize
 cost: 3 x + 2 y - z
Subject To
 c1: x + y + z = 4
 c2: x - y >= -2
 c3: -x + 2 z <= 6
Bounds
 -inf <= z <= +inf
 0 <= y <= 10
Generals
 x
End
