NAME          WORKSHOP
* A small furniture workshop plans a week: chairs, tables and shelves made
* on a lathe and a milling machine, legs bought in, lathe overtime paid
* extra, a fixed set-up run, a store that can never fill up, and a weekly
* rent of 50 (the objective RHS).
OBJSENSE
    MAX
ROWS
 N  PROFIT
 L  LATHE
 L  MILL
 E  LEGBAL
 G  DEMAND
 L  LABOUR
 L  SHELFCAP
 L  STORE
COLUMNS
    CHAIR     PROFIT         45.0   LATHE           2.0
    CHAIR     MILL            1.0   LEGBAL          4.0
    CHAIR     DEMAND          1.0   LABOUR          3.0
    CHAIR     STORE           1.0
    TABLE     PROFIT         80.0   LATHE           3.0
    TABLE     MILL            2.0   LEGBAL          4.0
    TABLE     DEMAND          1.0   LABOUR          4.0
    TABLE     STORE           2.0
    SHELF     PROFIT         30.0   LATHE           1.0
    SHELF     MILL            2.0   DEMAND          1.0
    SHELF     LABOUR          2.0   SHELFCAP        1.0
    SHELF     STORE           1.0
    LEGS      PROFIT         -2.0   LEGBAL         -1.0
    OVERTIME  PROFIT        -15.0   LATHE          -1.0
    SETUP     PROFIT       -100.0   LABOUR         10.0
RHS
    RHS       PROFIT         50.0   LATHE         120.0
    RHS       MILL          100.0   DEMAND         20.0
    RHS       LABOUR        200.0   SHELFCAP       25.0
    RHS       STORE         150.0
RANGES
    RNG       LABOUR        160.0
BOUNDS
 LO BND       CHAIR           2.0
 UP BND       CHAIR          40.0
 UP BND       SHELF          30.0
 UP BND       TABLE          25.0
 UP BND       LEGS          200.0
 UP BND       OVERTIME       30.0
 FX BND       SETUP           1.0
ENDATA
