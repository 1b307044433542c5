NAME bad
ROWS
 N obj
 L r1
COLUMNS
 x obj 1 r9 2
 x r1 1 r1 2
RHS
 rhs r1 nan
BOUNDS
 LO b x 5
 UP b x 1
ENDATA
