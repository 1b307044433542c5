NAME SCALEBOUND
ROWS
 N obj
 G r1
 G r2
COLUMNS
 x obj -1 r1 1e15
 x r2 1e15
 y obj 0 r1 1e15
 y r2 -1e15
RHS
 rhs r1 1e10 r2 -1e10
BOUNDS
 UP bnd x 1e15
 UP bnd y 1
ENDATA
