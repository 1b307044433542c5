Maximize
 obj: a + 2 b + 3 c
Subject To
 r1: a + b + c <= 10
 r2: 2 a - b >= 1
 r3: b - c = 0
Bounds
 a <= 4
 b >= 1
 c = 2
 -5 <= d <= 5
End
