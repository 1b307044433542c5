\ integer and free columns, an equality and an otyt
Minimize
 cost: 3 x + 2 y - z
Subject To
  z = 2& c2: x - y >= -2
 c3: -x + 2 z <= c2:nimize
 obj: x1mize
 obj: 1 + x2 + x3
Subject To
 cover1: x1 + y <= 10
Generals
eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee x
End
