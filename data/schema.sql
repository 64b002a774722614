-- Structure of the delivered database RUZOZUV.db.
--
-- Conventions of every object below:
--   * Text columns compare and group without regard to letter case
--     (TEXT COLLATE NOCASE); Null and '' are different values.
--   * Numbers (codes that are numbers, ages, counters, flags) are INTEGER.
--   * Days are stored as text 'YYYY-MM-DD' and times of day as 'HH:MM:SS'.
--   * Tables that only stage or log rows declare no keys; the screens that
--     write them keep their rules. Catalogs and code tables declare the key
--     that identifies their rows.
--
-- The engine is SQLite 3.15: no UPSERT, no window functions, no RIGHT JOIN.


-- ---------------------------------------------------------------------------
-- Registrations
-- ---------------------------------------------------------------------------

-- One row per vaccinated person of a formulario. A formulario is the set of
-- rows sharing (CCod_Est, NroFormula, DFechaVac) and is always replaced whole.
-- A person is CNroDNI followed by CNroDNIOrd ('00' for the document holder,
-- '01', '02' ... for the holder's children).
CREATE TABLE Registro (
    CCod_Est        INTEGER,                -- establishment of the formulario (T_Establec)
    NroFormula      TEXT COLLATE NOCASE,    -- six digits, zero-padded: '000001'
    DFechaVac       TEXT COLLATE NOCASE     -- vaccination day
                    CONSTRAINT Registro_DFechaVac CHECK (DFechaVac GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    NCod_Reg        INTEGER,                -- row of the person in the grid, 1 upward
    CNroDNI         TEXT COLLATE NOCASE,    -- identity document, 8 digits
    CNroDNIOrd      TEXT COLLATE NOCASE,    -- child order under that document
    CCod_INS        TEXT COLLATE NOCASE,    -- institution type of the formulario (T_Institucion)
    CCod_Ubi        TEXT COLLATE NOCASE,    -- district of residence (T_Ubigeo.CCodUbi)
    NroDosis        INTEGER,                -- dose 1 or 2
    Edad            INTEGER,                -- age, in the unit of TipoEdad
    TipoEdad        TEXT COLLATE NOCASE,    -- 'A' years, 'M' months
    Sexo            TEXT COLLATE NOCASE,    -- 'M' or 'F'
    MesGes          INTEGER,                -- month of pregnancy, 0 = not pregnant
    CCod_GRi        INTEGER,                -- risk population (T_GrpoRi)
    CCod_CoMor      INTEGER,                -- comorbidity (T_CoMorbilidad), 1 = none
    CVacuDNI        TEXT COLLATE NOCASE,    -- vaccinator (T_Vacunador.DNI)
    CSuperDNI       TEXT COLLATE NOCASE,    -- supervisor (Integrante.DNI)
    FecReg          TEXT COLLATE NOCASE     -- day the formulario was first written
                    CONSTRAINT Registro_FecReg CHECK (FecReg GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    HoraReg         TEXT COLLATE NOCASE     -- time it was first written
                    CONSTRAINT Registro_HoraReg CHECK (HoraReg GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),
    CUsuCreaDNI     TEXT COLLATE NOCASE,    -- document of the user who first wrote it
    CTipo_Punto     TEXT COLLATE NOCASE,    -- level of the data-entry point: '1' to '4'
    CCod_DisaPunto  INTEGER,                -- directorate of the data-entry point
    CCod_REDPunto   TEXT COLLATE NOCASE,    -- its network, '00' above network level
    CCod_MREDPunto  TEXT COLLATE NOCASE,    -- its micro-network, '00' above that level
    CCod_EstPunto   INTEGER,                -- its establishment, 0 above that level
    CUsuModDNI      TEXT COLLATE NOCASE,    -- last modifier's document; Null until modified
    FecMod          TEXT COLLATE NOCASE     -- day of the last modification; Null or '' until then
                    CONSTRAINT Registro_FecMod CHECK (FecMod = '' OR FecMod GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    HoraMod         TEXT COLLATE NOCASE     -- time of the last modification; Null or '' until then
                    CONSTRAINT Registro_HoraMod CHECK (HoraMod = '' OR HoraMod GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'),
    CCod_GpoE       TEXT COLLATE NOCASE,    -- age group (T_GrpoEdad) covering Edad/TipoEdad
    CCtrlEnvio      TEXT COLLATE NOCASE DEFAULT '0'   -- '0' pending, '1' sent to the level above
                    CONSTRAINT Registro_CCtrlEnvio CHECK (CCtrlEnvio IN ('0', '1')),

    -- Columns of the earlier card layout, in which a person was identified by
    -- a card number and names and a row belonged to a campaign day. Only the
    -- card query and correction screens, the duplicate-check views and the
    -- older reports use them; rows of the current layout leave them Null.
    -- The dose of that layout ('1', '2', '3', 'P') lives in NroDosis, its
    -- establishment (or an Institucion.CUnionIns) in CCod_Est.
    NroCarnet       TEXT COLLATE NOCASE,    -- card: directorate acronym + 7 digits
    Nombre          TEXT COLLATE NOCASE,    -- given names
    Apellidos       TEXT COLLATE NOCASE,    -- surnames
    CDireccion      TEXT COLLATE NOCASE,    -- address
    Fecha           TEXT COLLATE NOCASE     -- vaccination day of that layout
                    CONSTRAINT Registro_Fecha CHECK (Fecha GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    NJornada        INTEGER,                -- campaign day 1 to 3
    CFormato        INTEGER,                -- form format: 1 = A1, 2 = A2
    VacuDNI         TEXT COLLATE NOCASE,    -- vaccinator's document
    CUsuario        TEXT COLLATE NOCASE,    -- login code of the registering user
    NGrp1h          INTEGER,                -- men counted in age group 1
    NGrp1m          INTEGER,                -- women counted in age group 1
    NGrp2h          INTEGER,
    NGrp2m          INTEGER,
    NGrp3h          INTEGER,
    NGrp3m          INTEGER,
    NGrp4h          INTEGER,
    NGrp4m          INTEGER,
    NGrp5h          INTEGER,
    NGrp5m          INTEGER
);

-- Every cell of the grid looks the person's earlier doses up.
CREATE INDEX IX_Registro_Persona ON Registro (CNroDNI, CNroDNIOrd, NroDosis);
-- The follow-up list asks of every child with a first dose whether a second
-- one is on record under the same document and order. It asks here, among
-- the second doses alone: a small fraction of the persons' index, whose pages
-- the cache keeps however scattered the documents are, where the persons'
-- index would be read at a page of its own for almost every child.
CREATE INDEX IX_Registro_SegundaDosis ON Registro (CNroDNI, CNroDNIOrd, NroDosis) WHERE NroDosis = 2;
-- Loading, replacing and deleting a formulario, by its whole key with the
-- number as its stored six digits; the list of registered formularios reads
-- its distinct keys from here.
CREATE INDEX IX_Registro_Formulario ON Registro (CCod_Est, DFechaVac, NroFormula);
-- The user's count of rows registered today.
CREATE INDEX IX_Registro_Usuario ON Registro (CUsuCreaDNI, FecReg);
-- Sends, reports and listings by range of vaccination days.
CREATE INDEX IX_Registro_DFechaVac ON Registro (DFechaVac);
-- The send's list, staging and marking find the pending rows of a range here,
-- whatever the size of the table; the index holds only the pending rows, so a
-- marking takes rows out of it and puts nothing back.
CREATE INDEX IX_Registro_Envio ON Registro (DFechaVac) WHERE CCtrlEnvio = '0';
-- The change of a vaccinator's or supervisor's document moves the rows
-- that name the old one.
CREATE INDEX IX_Registro_CVacuDNI ON Registro (CVacuDNI);
CREATE INDEX IX_Registro_CSuperDNI ON Registro (CSuperDNI);
-- A receive raises the formulario counter to the greatest number held,
-- read from the top of this index.
CREATE INDEX IX_Registro_NroFormula ON Registro (NroFormula);
-- The statistics workbooks and the compliance reports count rows by
-- establishment or district, sex, age, day, dose, pregnancy, risk group,
-- comorbidity and institution: they read these indexes, each a fraction of
-- the table's size, instead of the table, in the order of what they group
-- by. A database made before them gets them when the program opens it.
CREATE INDEX IX_Registro_ConteoEst ON Registro (CCod_Est, Sexo, TipoEdad, Edad, DFechaVac, NroDosis, MesGes, CCod_GRi, CCod_CoMor, CCod_Ubi, CCod_INS, CCod_GpoE);
CREATE INDEX IX_Registro_ConteoUbi ON Registro (CCod_Ubi, Sexo, TipoEdad, Edad, DFechaVac, MesGes, CCod_GRi, CCod_CoMor, CCod_INS, CCod_Est);


-- Staging copy of the rows of one send; it is exported whole as the package
-- file and emptied again. Its days are kept in the form the package carries.
CREATE TABLE RegisEn (
    CCod_Est        INTEGER,
    NroFormula      TEXT COLLATE NOCASE,
    DFechaVac       TEXT COLLATE NOCASE,
    NCod_Reg        INTEGER,
    CNroDNI         TEXT COLLATE NOCASE,
    CNroDNIOrd      TEXT COLLATE NOCASE,
    CCod_INS        TEXT COLLATE NOCASE,
    CCod_Ubi        TEXT COLLATE NOCASE,
    NroDosis        INTEGER,
    CCod_GpoE       TEXT COLLATE NOCASE,
    Edad            INTEGER,
    TipoEdad        TEXT COLLATE NOCASE,
    Sexo            TEXT COLLATE NOCASE,
    MesGes          INTEGER,
    CCod_GRi        INTEGER,
    CCod_CoMor      INTEGER,
    CVacuDNI        TEXT COLLATE NOCASE,
    CSuperDNI       TEXT COLLATE NOCASE,
    FecReg          TEXT COLLATE NOCASE,
    HoraReg         TEXT COLLATE NOCASE,
    CUsuCreaDNI     TEXT COLLATE NOCASE,
    CUsuModDNI      TEXT COLLATE NOCASE,
    FecMod          TEXT COLLATE NOCASE,
    HoraMod         TEXT COLLATE NOCASE,
    CTipo_Punto     TEXT COLLATE NOCASE,
    CCod_DisaPunto  INTEGER,
    CCod_REDPunto   TEXT COLLATE NOCASE,
    CCod_MREDPunto  TEXT COLLATE NOCASE,
    CCod_EstPunto   INTEGER
);

-- Log of deleted formularios, local and received; never emptied, so that
-- every send carries every deletion one level further up.
CREATE TABLE RegisEli (
    CCod_Est        INTEGER,
    NroFormula      TEXT COLLATE NOCASE,
    DFechaVac       TEXT COLLATE NOCASE
                    CONSTRAINT RegisEli_DFechaVac CHECK (DFechaVac GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]')
);

-- A received deletion is logged only when the log does not hold it yet.
CREATE INDEX IX_RegisEli_Formulario ON RegisEli (CCod_Est, NroFormula, DFechaVac);


-- ---------------------------------------------------------------------------
-- The installation and its people
-- ---------------------------------------------------------------------------

-- The data-entry point of this installation (at most one row, written once
-- by the configuration) and the last formulario number issued here.
CREATE TABLE T_Sistema (
    CCod_Disa       INTEGER,                -- directorate (T_DISAS)
    CAcro_DISA      TEXT COLLATE NOCASE,    -- its acronym
    CCod_RED        TEXT COLLATE NOCASE,    -- network, '00' at directorate level
    CCod_MREC       TEXT COLLATE NOCASE,    -- micro-network, '00' above that level
    CTipo           TEXT COLLATE NOCASE,    -- level: '1' directorate .. '4' establishment
    CCOD_EST        INTEGER,                -- establishment, 0 above that level
    CCOD_EST1       TEXT COLLATE NOCASE,    -- establishment last picked, as text
    Fecha           TEXT COLLATE NOCASE,    -- day of the configuration, as short-date text
    Activo          TEXT COLLATE NOCASE,    -- '1'
    NNro_Formulario INTEGER DEFAULT 0       -- last formulario number issued
);

-- User accounts. CCla_Usu holds an Argon2id hash string (about 100
-- characters); Null until the user's first login sets it.
CREATE TABLE T_Usuario (
    CUsuario        TEXT COLLATE NOCASE,    -- login code; the administrator's is 'ADMIN'
    CCla_Usu        TEXT COLLATE NOCASE,
    CApP_Usu        TEXT COLLATE NOCASE,    -- paternal surname
    CApM_Usu        TEXT COLLATE NOCASE,    -- maternal surname
    CNombre         TEXT COLLATE NOCASE,    -- given names
    CNom_Usu        TEXT COLLATE NOCASE,    -- surnames and given names
    DNI             TEXT COLLATE NOCASE,    -- document, stamped into the rows the user writes
    DFecha          TEXT COLLATE NOCASE,    -- day of the last save of the account
    Activo          INTEGER
);

-- One account per login code, whatever its letter case.
CREATE UNIQUE INDEX UX_T_Usuario_CUsuario ON T_Usuario (CUsuario COLLATE NOCASE);

-- Supervisors. CCod_Est is a T_Establec code, or an Institucion.CUnionIns
-- for a person of an institution outside the ministry.
CREATE TABLE Integrante (
    DNI             TEXT COLLATE NOCASE,
    CNombre         TEXT COLLATE NOCASE,    -- paternal, maternal surname and given names
    CApP_Int        TEXT COLLATE NOCASE,
    CApM_Int        TEXT COLLATE NOCASE,
    CNom_Int        TEXT COLLATE NOCASE,
    CCod_Est        TEXT COLLATE NOCASE,
    BChkEnvio       INTEGER,
    codenviado      INTEGER
);

CREATE INDEX IX_Integrante_DNI ON Integrante (DNI);

-- Vaccinators; the same columns as the supervisors.
CREATE TABLE T_Vacunador (
    DNI             TEXT COLLATE NOCASE,
    CNombre         TEXT COLLATE NOCASE,
    CApP_Int        TEXT COLLATE NOCASE,
    CApM_Int        TEXT COLLATE NOCASE,
    CNom_Int        TEXT COLLATE NOCASE,
    CCod_Est        TEXT COLLATE NOCASE,
    BChkEnvio       INTEGER,
    codenviado      INTEGER
);

CREATE INDEX IX_T_Vacunador_DNI ON T_Vacunador (DNI);


-- ---------------------------------------------------------------------------
-- Health-network catalogs (written only by the catalog update)
-- A status column holds '1' for an active row.
-- ---------------------------------------------------------------------------

CREATE TABLE T_DISAS (
    CCod_DISA       INTEGER PRIMARY KEY,
    CNom_DISA       TEXT COLLATE NOCASE,
    CAcro_DISA      TEXT COLLATE NOCASE,    -- three letters, the start of a card number
    DISCEST         TEXT COLLATE NOCASE,
    CCod_Dpto       TEXT COLLATE NOCASE,    -- department of the seat
    CCOD_PROV       TEXT COLLATE NOCASE,    -- province of the seat
    CCOD_DIST       TEXT COLLATE NOCASE     -- district of the seat
);

CREATE TABLE T_Red (
    CCod_DISA       INTEGER NOT NULL,
    CCod_RED        TEXT COLLATE NOCASE NOT NULL,
    CDes_RED        TEXT COLLATE NOCASE,
    REDCEST         TEXT COLLATE NOCASE,
    REDTDSCA        TEXT COLLATE NOCASE,
    REDTDIREC       TEXT COLLATE NOCASE,
    REDCDPTO        TEXT COLLATE NOCASE,
    REDCPROV        TEXT COLLATE NOCASE,
    REDCDIST        TEXT COLLATE NOCASE,
    REDTRESPON      TEXT COLLATE NOCASE,
    REDNTELF        TEXT COLLATE NOCASE,
    REDTMAIL        TEXT COLLATE NOCASE,
    PRIMARY KEY (CCod_DISA, CCod_RED)
);

CREATE TABLE T_MicroRed (
    CCod_DISA       INTEGER NOT NULL,
    CCod_RED        TEXT COLLATE NOCASE NOT NULL,
    CCod_MREC       TEXT COLLATE NOCASE NOT NULL,
    CDes_MRed       TEXT COLLATE NOCASE,
    MRECEST         TEXT COLLATE NOCASE,
    MRETDSCA        TEXT COLLATE NOCASE,
    MRETDIREC       TEXT COLLATE NOCASE,
    CCod_Dpto       TEXT COLLATE NOCASE,
    CCod_Prov       TEXT COLLATE NOCASE,
    CCod_Dist       TEXT COLLATE NOCASE,
    MRETRESPON      TEXT COLLATE NOCASE,
    MRENTELEF       TEXT COLLATE NOCASE,
    MRETMAIL        TEXT COLLATE NOCASE,
    PRIMARY KEY (CCod_DISA, CCod_RED, CCod_MREC)
);

-- Establishments. The row of code 0 (type '00') stands for all of them.
CREATE TABLE T_Establec (
    CCod_Est        INTEGER PRIMARY KEY,
    CNom_EST        TEXT COLLATE NOCASE,
    CCodTEst        TEXT COLLATE NOCASE,    -- type (T_TipoEst)
    CCOD_DPTO       TEXT COLLATE NOCASE,    -- where it stands
    CCOD_PROV       TEXT COLLATE NOCASE,
    CCOD_DIST       TEXT COLLATE NOCASE,
    CCOD_DISA       INTEGER,
    CCOD_RED        TEXT COLLATE NOCASE,
    CCOD_MRED       TEXT COLLATE NOCASE,    -- the micro-network's CCod_MREC
    CDir_est        TEXT COLLATE NOCASE,    -- address
    ESTCEST         TEXT COLLATE NOCASE
);
-- The follow-up report lists its children by network, micro-network and
-- establishment name: read in this order, establishment by establishment,
-- its first page shows without sorting every child of the selection first.
CREATE INDEX IX_T_Establec_Listado ON T_Establec (CCOD_RED, CCOD_MRED, CNom_EST);


-- ---------------------------------------------------------------------------
-- Geography catalogs. Code '00' (district '000000') stands for all.
-- ---------------------------------------------------------------------------

CREATE TABLE T_Departamento (
    CCod_Dpto       TEXT COLLATE NOCASE PRIMARY KEY,
    CDes_Dpto       TEXT COLLATE NOCASE,
    DPTTDSCA        TEXT COLLATE NOCASE
);

CREATE TABLE T_Provincia (
    CCod_Dpto       TEXT COLLATE NOCASE NOT NULL,
    CCod_Prov       TEXT COLLATE NOCASE NOT NULL,
    CDes_Prov       TEXT COLLATE NOCASE,
    PRVTDSCA        TEXT COLLATE NOCASE,
    PRVQPOB02       INTEGER,
    PRVTCOORD       TEXT COLLATE NOCASE,
    PRVCUMOD        TEXT COLLATE NOCASE,
    PRVFULTM        TEXT COLLATE NOCASE,
    PRVCUCREA       TEXT COLLATE NOCASE,
    PRIMARY KEY (CCod_Dpto, CCod_Prov)
);

-- Districts. CCodUbi is the three codes joined, the value that
-- Registro.CCod_Ubi holds. The statistical reports name the same code
-- CCod_Ubi: the triggers below keep that column equal to CCodUbi, so the
-- catalog update writes CCodUbi alone.
CREATE TABLE T_Ubigeo (
    CCodUbi         TEXT COLLATE NOCASE,
    CCod_Dpto       TEXT COLLATE NOCASE NOT NULL,
    CCod_Prov       TEXT COLLATE NOCASE NOT NULL,
    CCod_Dist       TEXT COLLATE NOCASE NOT NULL,
    CDesUbi         TEXT COLLATE NOCASE,    -- district name
    CNomUbi         TEXT COLLATE NOCASE,    -- 'DEPARTMENT - PROVINCE - DISTRICT'
    CNomUbi1        TEXT COLLATE NOCASE,    -- 'DISTRICT - PROVINCE - DEPARTMENT'
    CCod_Ubi        TEXT COLLATE NOCASE,    -- copy of CCodUbi
    PRIMARY KEY (CCod_Dpto, CCod_Prov, CCod_Dist)
);

-- Registrations and reports join the district by its six-character code.
CREATE INDEX IX_T_Ubigeo_CCodUbi ON T_Ubigeo (CCodUbi);

CREATE TRIGGER TR_T_Ubigeo_CCod_Ubi_Insert AFTER INSERT ON T_Ubigeo
WHEN NEW.CCod_Ubi IS NOT NEW.CCodUbi
BEGIN
    UPDATE T_Ubigeo SET CCod_Ubi = NEW.CCodUbi WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER TR_T_Ubigeo_CCod_Ubi_Update AFTER UPDATE OF CCodUbi, CCod_Ubi ON T_Ubigeo
WHEN NEW.CCod_Ubi IS NOT NEW.CCodUbi
BEGIN
    UPDATE T_Ubigeo SET CCod_Ubi = NEW.CCodUbi WHERE rowid = NEW.rowid;
END;


-- ---------------------------------------------------------------------------
-- Code tables (delivered filled, never written)
-- ---------------------------------------------------------------------------

-- Establishment types: '00' all, '01' hospital, '02' health centre,
-- '03' health post, '04' institute.
CREATE TABLE T_TipoEst (
    CCodTEst        TEXT COLLATE NOCASE PRIMARY KEY,
    CDesTEst        TEXT COLLATE NOCASE
);

-- Institution type of a formulario ('01' is the ministry).
CREATE TABLE T_Institucion (
    CCod_INS        TEXT COLLATE NOCASE PRIMARY KEY,
    CDes_INS        TEXT COLLATE NOCASE
);

-- Institutions outside the ministry. CUnionIns stands where an
-- establishment code would; CCod_INS is the institution's sub-sector.
CREATE TABLE Institucion (
    CCod_INS        TEXT COLLATE NOCASE,
    CUnionIns       TEXT COLLATE NOCASE PRIMARY KEY,
    CDesIns         TEXT COLLATE NOCASE
);

-- Age groups: a row covers the ages Inicio to fin, both included, in the
-- unit Tipo ('A' years, 'M' months); ranges of one unit do not overlap.
-- BActivo marks the campaign's target groups (1) against the groups at risk
-- only (0); the older coverage and consolidation reports split by it.
CREATE TABLE T_GrpoEdad (
    CCod_GpoE       TEXT COLLATE NOCASE PRIMARY KEY,
    Tipo            TEXT COLLATE NOCASE,
    Inicio          INTEGER,
    fin             INTEGER,
    CDes_GpoE       TEXT COLLATE NOCASE,
    BActivo         INTEGER
);

-- Risk populations; the largest code bounds the grid's entry.
CREATE TABLE T_GrpoRi (
    CCod_GRi        INTEGER PRIMARY KEY,
    CDes_GRi        TEXT COLLATE NOCASE
);

-- Comorbidities, 1 = none; the largest code bounds the grid's entry.
CREATE TABLE T_CoMorbilidad (
    CCod_CoMor      INTEGER PRIMARY KEY,
    CDes_CoMor      TEXT COLLATE NOCASE
);

-- Campaign periods. The DFInicio of the first row with BActivo = 1 (in code
-- order) is the earliest vaccination day the registration accepts.
CREATE TABLE T_Jornada (
    CCod_Jor        TEXT COLLATE NOCASE PRIMARY KEY,
    DFInicio        TEXT COLLATE NOCASE
                    CONSTRAINT T_Jornada_DFInicio CHECK (DFInicio GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    DFTermino       TEXT COLLATE NOCASE
                    CONSTRAINT T_Jornada_DFTermino CHECK (DFTermino GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    BActivo         INTEGER
);

-- Row '01' gives the number of person rows of a formulario.
CREATE TABLE T_Filas (
    CCodigo         TEXT COLLATE NOCASE PRIMARY KEY,
    NFila           INTEGER
);


-- ---------------------------------------------------------------------------
-- Scratch table of the age-group tally: the counts of the last tally that
-- found rows, by establishment (or institution) and district of residence.
-- ---------------------------------------------------------------------------

CREATE TABLE formulario3 (
    CNom_EST        TEXT COLLATE NOCASE,
    CNomUbi         TEXT COLLATE NOCASE,
    SumadeNGrp1h    INTEGER,
    SumadeNGrp1m    INTEGER,
    SumadeNGrp2h    INTEGER,
    SumadeNGrp2m    INTEGER,
    SumadeNGrp3h    INTEGER,
    SumadeNGrp3m    INTEGER,
    SumadeNGrp4h    INTEGER,
    SumadeNGrp4m    INTEGER,
    SumadeNGrp5h    INTEGER,
    SumadeNGrp5m    INTEGER
);


-- ---------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------

-- Establishments with the description of their type and the name of their
-- district; outer joins keep an establishment whose type or district is
-- missing from the catalogs.
CREATE VIEW TEstablec AS
SELECT e.CCod_Est   AS CCOD_EST,
       e.CNom_EST   AS CNOM_EST,
       t.CDesTEst   AS CDesTEST,
       u.CDesUbi    AS CDesUbi,
       e.ESTCEST    AS ESTCEST,
       e.CCOD_DISA  AS CCod_DISA,
       e.CCOD_RED   AS CCod_Red,
       e.CCOD_MRED  AS CCod_MRed
FROM T_Establec e
LEFT JOIN T_TipoEst t ON t.CCodTEst = e.CCodTEst
LEFT JOIN T_Ubigeo u  ON u.CCod_Dpto = e.CCOD_DPTO
                     AND u.CCod_Prov = e.CCOD_PROV
                     AND u.CCod_Dist = e.CCOD_DIST;

-- One row per registration, with the names of its codes. The two name
-- columns carry their table's name because both people tables call the
-- name CNombre; read them as CRegistro."T_Vacunador.CNombre" and
-- CRegistro."Integrante.CNombre". People are looked up one row each, so a
-- document repeated in a people table never repeats a registration.
-- The view has no network column: listings join T_Establec for it.
CREATE VIEW CRegistro AS
SELECT r.CCod_Est    AS CCod_Est,
       e.CNom_EST    AS CNom_EST,
       e.CCodTEst    AS CCodTEst,
       r.NroFormula  AS NroFormula,
       r.DFechaVac   AS DFechaVac,
       r.NCod_Reg    AS NCod_Reg,
       r.CNroDNI     AS CNroDNI,
       r.CNroDNIOrd  AS CNroDNIOrd,
       r.CCod_INS    AS CCod_INS,
       i.CDes_INS    AS CDes_INS,
       r.CCod_Ubi    AS CCod_Ubi,
       r.NroDosis    AS NroDosis,
       r.Edad        AS Edad,
       r.TipoEdad    AS TipoEdad,
       r.Sexo        AS Sexo,
       r.MesGes      AS MesGes,
       r.CCod_GRi    AS CCod_GRi,
       c.CDes_CoMor  AS Desc_CoMor,
       r.CVacuDNI    AS CVacuDNI,
       (SELECT v.CNombre FROM T_Vacunador v WHERE v.DNI = r.CVacuDNI LIMIT 1)
                     AS "T_Vacunador.CNombre",
       r.CSuperDNI   AS CSuperDNI,
       (SELECT s.CNombre FROM Integrante s WHERE s.DNI = r.CSuperDNI LIMIT 1)
                     AS "Integrante.CNombre"
FROM Registro r
LEFT JOIN T_Establec e     ON e.CCod_Est = r.CCod_Est
LEFT JOIN T_Institucion i  ON i.CCod_INS = r.CCod_INS
LEFT JOIN T_CoMorbilidad c ON c.CCod_CoMor = r.CCod_CoMor;

-- Follow-up list: children of 6 to 11 months or of up to 9 years who
-- received a first dose at an establishment of the catalog and have no
-- second dose on record under the same person key. NRODNI is that key
-- (document followed by child order), so two children registered under one
-- parent's document stay apart. The list is read by directorate, network,
-- micro-network and establishment, as its report groups it: a row of an
-- institution outside the ministry has none of them and is not listed, in
-- the grid, the report and the listing alike. The establishment's name is
-- labelled as the lists show it: type prefix and status suffix, the bare
-- name for type '00', nothing for an unknown type.
CREATE VIEW cninos AS
SELECT e.CCOD_DISA   AS CCod_DISA,
       d.CNom_DISA   AS CNom_DISA,
       e.CCOD_RED    AS CCod_RED,
       rd.CDes_RED   AS CDes_RED,
       e.CCOD_MRED   AS CCod_MREC,
       m.CDes_MRed   AS CDes_MRed,
       r.CCod_Est    AS CCod_Est,
       CASE e.CCodTEst
           WHEN '00' THEN e.CNom_EST
           WHEN '01' THEN 'HOSP. ' || e.CNom_EST
           WHEN '02' THEN 'C.S. '  || e.CNom_EST
           WHEN '03' THEN 'P.S. '  || e.CNom_EST
           WHEN '04' THEN 'INST. ' || e.CNom_EST
       END || CASE WHEN e.CCodTEst = '00' THEN ''
                   WHEN e.ESTCEST = '1' THEN ' - [Activo]'
                   ELSE ' - [Inactivo]'
              END    AS CNom_Est1,
       r.NroFormula  AS NroFormula,
       r.DFechaVac   AS DFechaVac,
       (SELECT u.CNomUbi FROM T_Ubigeo u WHERE u.CCodUbi = r.CCod_Ubi LIMIT 1)
                     AS CNomUbi,
       r.TipoEdad    AS TipoEdad,
       r.Edad        AS Edad,
       r.Sexo        AS Sexo,
       r.NroDosis    AS NroDosis,
       r.CNroDNI || IFNULL(r.CNroDNIOrd, '00') AS NRODNI
FROM Registro r
JOIN T_Establec e       ON e.CCod_Est = r.CCod_Est
LEFT JOIN T_DISAS d     ON d.CCod_DISA = e.CCOD_DISA
LEFT JOIN T_Red rd      ON rd.CCod_DISA = e.CCOD_DISA
                       AND rd.CCod_RED = e.CCOD_RED
LEFT JOIN T_MicroRed m  ON m.CCod_DISA = e.CCOD_DISA
                       AND m.CCod_RED = e.CCOD_RED
                       AND m.CCod_MREC = e.CCOD_MRED
WHERE r.NroDosis = 1
  AND ((r.TipoEdad = 'M' AND r.Edad >= 6) OR (r.TipoEdad = 'A' AND r.Edad <= 9))
  AND NOT EXISTS (SELECT 1 FROM Registro r2 INDEXED BY IX_Registro_SegundaDosis
                  WHERE r2.CNroDNI = r.CNroDNI
                    AND r2.CNroDNIOrd = r.CNroDNIOrd
                    AND r2.NroDosis = 2);

-- Vaccinated persons per establishment (or institution outside the
-- ministry) and vaccination day, with the names of its network and
-- micro-network, for the compliance crosstab.
CREATE VIEW Cumplimiento AS
SELECT r.DFechaVac   AS Fecha,
       e.CCOD_RED    AS CCod_Red,
       e.CCOD_MRED   AS CCod_MREC,
       rd.CDes_RED   AS CDes_Red,
       m.CDes_MRed   AS CDes_MRed,
       e.CNom_EST    AS CNom_EST,
       i.CDesIns     AS CDesIns,
       COUNT(*)      AS Vacunado
FROM Registro r
LEFT JOIN T_Establec e  ON e.CCod_Est = r.CCod_Est
LEFT JOIN T_Red rd      ON rd.CCod_DISA = e.CCOD_DISA
                       AND rd.CCod_RED = e.CCOD_RED
LEFT JOIN T_MicroRed m  ON m.CCod_DISA = e.CCOD_DISA
                       AND m.CCod_RED = e.CCOD_RED
                       AND m.CCod_MREC = e.CCOD_MRED
LEFT JOIN Institucion i ON i.CUnionIns = r.CCod_Est
GROUP BY r.DFechaVac, r.CCod_Est, e.CCOD_RED, e.CCOD_MRED,
         rd.CDes_RED, m.CDes_MRed, e.CNom_EST, i.CDesIns;

-- Duplicate checks over the card layout: one row per group of
-- registrations that share a card number, the names, or both, within a
-- campaign day (the views ending in 2 also within a dose), when the group
-- has more than one row.
CREATE VIEW DupliCarnet AS
SELECT NROCARNET,NJornada FROM REGISTRO GROUP BY NROCARNET,NJornada HAVING COUNT(*)>1;

CREATE VIEW DupliApe AS
SELECT APELLIDOS,NOMBRE,NJornada FROM REGISTRO GROUP BY APELLIDOS,NOMBRE,NJornada HAVING COUNT(*)>1;

CREATE VIEW DupliCaApe AS
SELECT NROCARNET,APELLIDOS,NOMBRE,NJornada FROM REGISTRO GROUP BY NROCARNET,APELLIDOS,NOMBRE,NJornada HAVING COUNT(*)>1;

CREATE VIEW DupliCarnet2 AS
SELECT NROCARNET,NJornada,NroDosis FROM REGISTRO GROUP BY NROCARNET,NJornada,NroDosis HAVING COUNT(*)>1;

CREATE VIEW DupliApe2 AS
SELECT APELLIDOS,NOMBRE,NJornada,NroDosis FROM REGISTRO GROUP BY APELLIDOS,NOMBRE,NJornada,NroDosis HAVING COUNT(*)>1;

CREATE VIEW DupliCaApe2 AS
SELECT NROCARNET,APELLIDOS,NOMBRE,NJornada,NroDosis FROM REGISTRO GROUP BY NROCARNET,APELLIDOS,NOMBRE,NJornada,NroDosis HAVING COUNT(*)>1;

-- Highest dose recorded per card and campaign day.
CREATE VIEW DosisMax AS
SELECT NJornada, NroCarnet, Max(registro.NroDosiS) AS Dosis From registro GROUP BY NJornada, NroCarnet;
