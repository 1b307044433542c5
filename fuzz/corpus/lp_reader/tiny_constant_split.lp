\ Problem: TINY
Minimize
 obj: - 1 x1 - 2 x2 - 3 x3 - 1 x4 + 1
Subject To
 r1: + 1 x1 + 1 x2 + 1 x3 + 1 x4 <= 9
 r2: + 2 x1 + 1 x2 + 3 x3 + 1 x4 >= 1
 r3: + 1 x1 + 3 x2 + 1 x3 + 2 x4 >= 1
 r4: + 1 x4 <= 3
 r2_up: + 2 x1 + 1 x2 + 3 x3 + 1 x4 <= 14
Bounds
 0 <= x1 <= 4
 0 <= x2 <= 4
 0 <= x3 <= 4
 0 <= x4 <= 4
End
