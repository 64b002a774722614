-- Rows delivered with RUZOZUV.db: the code tables, the rows that stand for
-- "all", the administrator's account and a small fictional catalog of two
-- directorates with their networks, micro-networks, establishments and
-- districts. Real catalogs arrive through "Actualizar Datos".
--
-- Registro, RegisEn, RegisEli, Integrante, T_Vacunador and formulario3 are
-- delivered empty, and T_Sistema has no row until the data-entry point is
-- configured.


-- ---------------------------------------------------------------------------
-- Code tables
-- ---------------------------------------------------------------------------

INSERT INTO T_TipoEst (CCodTEst, CDesTEst) VALUES
    ('00', 'TODOS'),
    ('01', 'HOSPITAL'),
    ('02', 'CENTRO DE SALUD'),
    ('03', 'PUESTO DE SALUD'),
    ('04', 'INSTITUTO');

INSERT INTO T_Institucion (CCod_INS, CDes_INS) VALUES
    ('01', 'MINSA'),
    ('02', 'ESSALUD'),
    ('03', 'SANIDAD FF.AA. Y PNP'),
    ('04', 'PRIVADO');

-- Institutions outside the ministry. Their codes start with letters so that
-- they never meet an establishment code in Registro.CCod_Est.
INSERT INTO Institucion (CCod_INS, CUnionIns, CDesIns) VALUES
    ('02', 'ESS0001', 'POLICLINICO DEL SEGURO VALLEVERDE'),
    ('02', 'ESS0002', 'HOSPITAL DEL SEGURO SIERRAZUL'),
    ('03', 'FAP0001', 'POLICLINICO DE LA FUERZA AEREA PUERTO DORADO'),
    ('03', 'PNP0001', 'POLICLINICO POLICIAL SIERRAZUL'),
    ('04', 'PRI0001', 'CLINICA LOS ALAMOS');

-- Age groups. Ages in months run from 6 to 11 and ages in years from 1 up.
-- Each group lies inside one of the seven bands that the statistics count
-- (6 months to 3 years, 4-9, 10-18, 19-29, 30-39, 40-49, 50 and over); the
-- first band spans groups 01 and 02. The target groups are the children of
-- 6 months to 9 years, the ones who take a second dose.
INSERT INTO T_GrpoEdad (CCod_GpoE, Tipo, Inicio, fin, CDes_GpoE, BActivo) VALUES
    ('01', 'M',  6,  11, '6 A 11 MESES',   1),
    ('02', 'A',  1,   3, '1 A 3 AÑOS',     1),
    ('03', 'A',  4,   9, '4 A 9 AÑOS',     1),
    ('04', 'A', 10,  18, '10 A 18 AÑOS',   0),
    ('05', 'A', 19,  29, '19 A 29 AÑOS',   0),
    ('06', 'A', 30,  39, '30 A 39 AÑOS',   0),
    ('07', 'A', 40,  49, '40 A 49 AÑOS',   0),
    ('08', 'A', 50, 999, '50 AÑOS A MAS',  0);

-- Risk populations. 2 goes with a pregnancy and 3 with a comorbidity;
-- 1 and 5 are adults' groups; a child takes 3, 4 or 6.
INSERT INTO T_GrpoRi (CCod_GRi, CDes_GRi) VALUES
    (1, 'TRABAJADORES DE SALUD'),
    (2, 'GESTANTES'),
    (3, 'CON COMORBILIDAD'),
    (4, 'INDIGENAS'),
    (5, 'SERVICIOS ESENCIALES (FF.AA., PNP, BOMBEROS)'),
    (6, 'POBLACION GENERAL');

INSERT INTO T_CoMorbilidad (CCod_CoMor, CDes_CoMor) VALUES
    (1, 'NINGUNA'),
    (2, 'DIABETES'),
    (3, 'ENFERMEDAD CARDIOVASCULAR CRONICA'),
    (4, 'ENFERMEDAD RESPIRATORIA CRONICA (ASMA, EPOC)'),
    (5, 'ENFERMEDAD RENAL CRONICA'),
    (6, 'INMUNOSUPRESION (VIH, CANCER, TRATAMIENTO)'),
    (7, 'OBESIDAD'),
    (8, 'OTRA ENFERMEDAD CRONICA');

-- The active period opens the campaign; no vaccination day before its start
-- is accepted, and none after today.
INSERT INTO T_Jornada (CCod_Jor, DFInicio, DFTermino, BActivo) VALUES
    ('01', '2010-04-01', '2010-06-30', 1),
    ('02', '2010-07-01', '2010-09-30', 0),
    ('03', '2010-10-01', '2010-12-31', 0);

-- Person rows of a formulario.
INSERT INTO T_Filas (CCodigo, NFila) VALUES ('01', 20);


-- ---------------------------------------------------------------------------
-- Geography
-- ---------------------------------------------------------------------------

INSERT INTO T_Departamento (CCod_Dpto, CDes_Dpto) VALUES
    ('00', 'TODOS'),
    ('01', 'VALLEVERDE'),
    ('02', 'SIERRAZUL'),
    ('03', 'COSTA DORADA');

INSERT INTO T_Provincia (CCod_Dpto, CCod_Prov, CDes_Prov) VALUES
    ('00', '00', 'TODAS'),
    ('01', '01', 'VALLEVERDE'),
    ('01', '02', 'RIO CLARO'),
    ('02', '01', 'SIERRAZUL'),
    ('02', '02', 'ALTO PAMPAS'),
    ('03', '01', 'PUERTO DORADO');

INSERT INTO T_Ubigeo (CCodUbi, CCod_Dpto, CCod_Prov, CCod_Dist, CDesUbi, CNomUbi, CNomUbi1) VALUES
    ('000000', '00', '00', '00', 'TODOS',
        'TODOS - TODAS - TODOS', 'TODOS - TODAS - TODOS'),
    ('010101', '01', '01', '01', 'VALLEVERDE',
        'VALLEVERDE - VALLEVERDE - VALLEVERDE', 'VALLEVERDE - VALLEVERDE - VALLEVERDE'),
    ('010102', '01', '01', '02', 'SAN ISIDRO DEL VALLE',
        'VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE', 'SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE'),
    ('010103', '01', '01', '03', 'LOS SAUCES',
        'VALLEVERDE - VALLEVERDE - LOS SAUCES', 'LOS SAUCES - VALLEVERDE - VALLEVERDE'),
    ('010201', '01', '02', '01', 'RIO CLARO',
        'VALLEVERDE - RIO CLARO - RIO CLARO', 'RIO CLARO - RIO CLARO - VALLEVERDE'),
    ('010202', '01', '02', '02', 'PUERTO ALEGRE',
        'VALLEVERDE - RIO CLARO - PUERTO ALEGRE', 'PUERTO ALEGRE - RIO CLARO - VALLEVERDE'),
    ('010203', '01', '02', '03', 'CAÑAVERAL',
        'VALLEVERDE - RIO CLARO - CAÑAVERAL', 'CAÑAVERAL - RIO CLARO - VALLEVERDE'),
    ('020101', '02', '01', '01', 'SIERRAZUL',
        'SIERRAZUL - SIERRAZUL - SIERRAZUL', 'SIERRAZUL - SIERRAZUL - SIERRAZUL'),
    ('020102', '02', '01', '02', 'CHACRAPAMPA',
        'SIERRAZUL - SIERRAZUL - CHACRAPAMPA', 'CHACRAPAMPA - SIERRAZUL - SIERRAZUL'),
    ('020103', '02', '01', '03', 'LAGUNA NEGRA',
        'SIERRAZUL - SIERRAZUL - LAGUNA NEGRA', 'LAGUNA NEGRA - SIERRAZUL - SIERRAZUL'),
    ('020201', '02', '02', '01', 'ALTO PAMPAS',
        'SIERRAZUL - ALTO PAMPAS - ALTO PAMPAS', 'ALTO PAMPAS - ALTO PAMPAS - SIERRAZUL'),
    ('020202', '02', '02', '02', 'SANTA ROSA DE LAS NIEVES',
        'SIERRAZUL - ALTO PAMPAS - SANTA ROSA DE LAS NIEVES', 'SANTA ROSA DE LAS NIEVES - ALTO PAMPAS - SIERRAZUL'),
    ('030101', '03', '01', '01', 'PUERTO DORADO',
        'COSTA DORADA - PUERTO DORADO - PUERTO DORADO', 'PUERTO DORADO - PUERTO DORADO - COSTA DORADA'),
    ('030102', '03', '01', '02', 'PLAYA ANCHA',
        'COSTA DORADA - PUERTO DORADO - PLAYA ANCHA', 'PLAYA ANCHA - PUERTO DORADO - COSTA DORADA');


-- ---------------------------------------------------------------------------
-- Health network (fictional)
-- ---------------------------------------------------------------------------

INSERT INTO T_DISAS (CCod_DISA, CNom_DISA, CAcro_DISA, DISCEST, CCod_Dpto, CCOD_PROV, CCOD_DIST) VALUES
    (11, 'DIRECCION REGIONAL DE SALUD VALLEVERDE', 'DVV', '1', '01', '01', '01'),
    (24, 'DIRECCION REGIONAL DE SALUD SIERRAZUL',  'DSZ', '1', '02', '01', '01');

-- Network 04 of directorate 11 is inactive.
INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST, REDCDPTO, REDCPROV, REDCDIST) VALUES
    (11, '01', 'RED DE SALUD VALLEVERDE',   '1', '01', '01', '01'),
    (11, '02', 'RED DE SALUD RIO CLARO',    '1', '01', '02', '01'),
    (11, '03', 'RED DE SALUD COSTA DORADA', '1', '03', '01', '01'),
    (11, '04', 'RED DE SALUD LOS SAUCES',   '0', '01', '01', '03'),
    (24, '01', 'RED DE SALUD SIERRAZUL',    '1', '02', '01', '01'),
    (24, '02', 'RED DE SALUD ALTO PAMPAS',  '1', '02', '02', '01');

INSERT INTO T_MicroRed (CCod_DISA, CCod_RED, CCod_MREC, CDes_MRed, MRECEST, CCod_Dpto, CCod_Prov, CCod_Dist) VALUES
    (11, '01', '01', 'MICRORED VALLEVERDE CENTRO', '1', '01', '01', '01'),
    (11, '01', '02', 'MICRORED SAN ISIDRO',        '1', '01', '01', '02'),
    (11, '02', '01', 'MICRORED RIO CLARO',         '1', '01', '02', '01'),
    (11, '02', '02', 'MICRORED PUERTO ALEGRE',     '1', '01', '02', '02'),
    (11, '03', '01', 'MICRORED PUERTO DORADO',     '1', '03', '01', '01'),
    (11, '04', '01', 'MICRORED LOS SAUCES',        '0', '01', '01', '03'),
    (24, '01', '01', 'MICRORED SIERRAZUL',         '1', '02', '01', '01'),
    (24, '01', '02', 'MICRORED CHACRAPAMPA',       '1', '02', '01', '02'),
    (24, '02', '01', 'MICRORED ALTO PAMPAS',       '1', '02', '02', '01');

-- Establishment 0 stands for all establishments; it belongs to no
-- directorate, so no list of a directorate's establishments shows it.
-- Names go without their type: the lists prefix it ('HOSP. ', 'C.S. ' ...).
-- Establishment 1106 is inactive.
INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DPTO, CCOD_PROV, CCOD_DIST,
                        CCOD_DISA, CCOD_RED, CCOD_MRED, CDir_est, ESTCEST) VALUES
    (0,    'TODOS LOS ESTABLECIMIENTOS',  '00', '00', '00', '00', 0,  '00', '00', NULL, '1'),

    (1101, 'REGIONAL DE VALLEVERDE',      '01', '01', '01', '01', 11, '01', '01', 'AV. LOS LIBERTADORES 450', '1'),
    (1102, 'VALLEVERDE CENTRO',           '02', '01', '01', '01', 11, '01', '01', 'JR. COMERCIO 120',          '1'),
    (1103, 'DE SALUD DEL NIÑO',           '04', '01', '01', '01', 11, '01', '01', 'AV. LOS ALAMOS 800',        '1'),
    (1104, 'SAN ISIDRO DEL VALLE',        '02', '01', '01', '02', 11, '01', '02', 'CALLE REAL 15',             '1'),
    (1105, 'LOS SAUCES',                  '03', '01', '01', '03', 11, '01', '02', 'CARRETERA CENTRAL KM 12',   '1'),
    (1106, 'EL MIRADOR',                  '03', '01', '01', '02', 11, '01', '02', 'CASERIO EL MIRADOR S/N',    '0'),
    (1201, 'DE APOYO RIO CLARO',          '01', '01', '02', '01', 11, '02', '01', 'AV. DEL RIO 300',           '1'),
    (1202, 'PUERTO ALEGRE',               '02', '01', '02', '02', 11, '02', '02', 'MALECON NORTE 45',          '1'),
    (1203, 'CAÑAVERAL',                   '03', '01', '02', '03', 11, '02', '02', 'CAMINO AL CAÑAVERAL S/N',   '1'),
    (1301, 'PUERTO DORADO',               '02', '03', '01', '01', 11, '03', '01', 'AV. DEL PUERTO 210',        '1'),
    (1302, 'PLAYA ANCHA',                 '03', '03', '01', '02', 11, '03', '01', 'CALLE LAS GAVIOTAS 9',      '1'),

    (2401, 'REGIONAL DE SIERRAZUL',       '01', '02', '01', '01', 24, '01', '01', 'AV. LA CUMBRE 1000',        '1'),
    (2402, 'ANDINO DE SALUD MENTAL',      '04', '02', '01', '01', 24, '01', '01', 'JR. LOS ANDES 77',          '1'),
    (2403, 'CHACRAPAMPA',                 '02', '02', '01', '02', 24, '01', '02', 'PLAZA DE ARMAS S/N',        '1'),
    (2404, 'LAGUNA NEGRA',                '03', '02', '01', '03', 24, '01', '02', 'ANEXO LAGUNA NEGRA S/N',    '1'),
    (2501, 'ALTO PAMPAS',                 '02', '02', '02', '01', 24, '02', '01', 'JR. BOLOGNESI 33',          '1'),
    (2502, 'SANTA ROSA DE LAS NIEVES',    '03', '02', '02', '02', 24, '02', '01', 'COMUNIDAD SANTA ROSA S/N',  '1');


-- ---------------------------------------------------------------------------
-- The administrator's account, with the placeholders that send the first
-- login through the first-run chain; no password until that login sets one.
-- ---------------------------------------------------------------------------

INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, CNom_Usu, DNI, DFecha, Activo) VALUES
    ('ADMIN', NULL, 'ADMIN', 'ADMIN', 'ADMIN', 'ADMIN ADMIN ADMIN', '99999999', NULL, 1);
