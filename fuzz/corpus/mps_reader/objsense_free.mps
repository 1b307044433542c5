NAME TESTLP
OBJSENSE MAX
ROWS
 N obj
 L c1
 G c2
 E c3
COLUMNS
 x obj 1 c1 2
 x c2 1
 y obj -3 c1 1
 y c3 1
 z obj 2 c2 -1
 z c3 1
RHS
 rhs c1 10 c2 -2
 rhs c3 4 obj 1.5
RANGES
 rng c1 4 c3 -2
BOUNDS
 UP bnd x -1
 MI bnd y
 BV bnd z
ENDATA
