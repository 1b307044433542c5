NAME family16959 FREE
OBJSENSE
    MAX
ROWS
 N  OBJ
 E  R0
 L  R1
 L  R2
 L  R3
 L  R4
 L  R5
COLUMNS
    C0 OBJ -0
    C0 R3 1
    C0 R4 0.5
    C0 R5 1
    C1 OBJ -0
    C1 R0 1
    C1 R1 -1
    C1 R2 1
    C1 R3 -3
    C1 R5 -3
    C2 OBJ -4
    C2 R2 1
    C3 OBJ -0
    C3 R0 4
    C3 R1 3
    C3 R5 1
    C4 OBJ -1
    C4 R3 -0.5
    C5 OBJ -0
    C5 R1 -1
    C5 R2 1
    C5 R3 -3
    C5 R5 -3
RHS
    RHS OBJ 5
    RHS R0 12
    RHS R1 1.750000001
    RHS R2 11
    RHS R3 -11
    RHS R4 1
    RHS R5 -2.75
RANGES
    RNG R3 3
BOUNDS
 FX BND C0 2
 UP BND C1 1e+10
 UP BND C2 4
 UP BND C3 3
 UP BND C4 1
 FX BND C5 2
ENDATA
