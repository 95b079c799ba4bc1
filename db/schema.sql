-- Payroll database read by the registration record: companies, establishments, employee contracts
-- and every history the record prints. Standard SQL types only, so a server database takes the same
-- text; dates are ISO text 'YYYY-MM-DD', timestamps 'YYYY-MM-DD HH:MM:SS'.
--
-- db/README.md describes every table and column: what it holds, where the record prints it and
-- what it prints when empty, the code lists, and how to fill the schema through views.
--
-- Every per-employee table has a primary key that starts with (CodigoEmpresa, CodigoFuncContr), or
-- an explicit index on those two columns: the record reads each history one employee at a time.

-- ---------------------------------------------------------------------------------------------
-- Code tables
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Nacionalidade (
  CodigoNacionalidade INTEGER NOT NULL PRIMARY KEY,
  DescrNacionalidade  VARCHAR(40) NOT NULL
);

CREATE TABLE GrauInstrucao (
  CodigoGrauInstr INTEGER NOT NULL PRIMARY KEY,
  DescrGrauInstr  VARCHAR(60) NOT NULL
);

CREATE TABLE EstadoCivil (
  CodigoEstadoCivil INTEGER NOT NULL PRIMARY KEY,
  DescrEstadoCivil  VARCHAR(30) NOT NULL
);

CREATE TABLE RacaCor (
  CodigoRacaCor INTEGER NOT NULL PRIMARY KEY,
  DescrRacaCor  VARCHAR(30) NOT NULL
);

CREATE TABLE TipoLogradouro (
  CodigoTipoLograd INTEGER NOT NULL PRIMARY KEY,
  DescrTipoLograd  VARCHAR(30) NOT NULL
);

-- Reasons of a change of salary, position or class pay.
CREATE TABLE Motivo (
  CodigoMotivo INTEGER NOT NULL PRIMARY KEY,
  DescrMotivo  VARCHAR(60) NOT NULL
);

-- Leave situations ("Afastamentos").
CREATE TABLE Situacao (
  CodigoSit INTEGER NOT NULL PRIMARY KEY,
  DescrSit  VARCHAR(60) NOT NULL
);

CREATE TABLE Estabilidade (
  CodigoEstabil INTEGER NOT NULL PRIMARY KEY,
  DescrEstabil  VARCHAR(60) NOT NULL
);

CREATE TABLE Anotacao (
  CodigoAnot INTEGER NOT NULL PRIMARY KEY,
  DescrAnot  VARCHAR(60) NOT NULL
);

CREATE TABLE CausaRescisao (
  CodigoCausa INTEGER NOT NULL PRIMARY KEY,
  DescrCausa  VARCHAR(60) NOT NULL
);

-- Kinds of vacation of a receipt (1 individual, 2 collective, ...). Not seeded here: a receipt whose
-- kind has no row prints the code.
CREATE TABLE TipoFerias (
  TipoFerias      INTEGER NOT NULL PRIMARY KEY,
  DescrTipoFerias VARCHAR(30) NOT NULL
);

CREATE TABLE ProfTipoAula (
  CodigoProfTipoAula INTEGER NOT NULL PRIMARY KEY,
  DescrProfTipoAula  VARCHAR(60) NOT NULL
);

-- Professional councils; CodigoConselho 0 in a contract means none. The record prints neither this
-- table nor the contract's code.
CREATE TABLE Conselho (
  CodigoConselho INTEGER NOT NULL PRIMARY KEY,
  SiglaConselho  VARCHAR(10) NOT NULL,
  DescrConselho  VARCHAR(60) NOT NULL
);

CREATE TABLE SINDICATO (
  CODIGOSIND INTEGER NOT NULL PRIMARY KEY,
  NOMESIND   VARCHAR(80) NOT NULL
);

-- ---------------------------------------------------------------------------------------------
-- Companies, establishments, organisation
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Empresa (
  CodigoEmpresa INTEGER NOT NULL PRIMARY KEY,
  NomeEmpresa   VARCHAR(80) NOT NULL,   -- legal name
  NomeFantasia  VARCHAR(60),
  InscrFederal  VARCHAR(18)             -- CNPJ of the head office, formatted
);

CREATE TABLE Estabelecimento (
  CodigoEmpresa    INTEGER NOT NULL REFERENCES Empresa,
  CodigoEstab      INTEGER NOT NULL,
  NomeFantasia     VARCHAR(60) NOT NULL,
  InscrFederal     VARCHAR(18) NOT NULL,  -- CNPJ "12.345.678/0001-90"
  CodigoTipoLograd INTEGER REFERENCES TipoLogradouro,
  Endereco         VARCHAR(60) NOT NULL DEFAULT '',
  Numero           VARCHAR(10) NOT NULL DEFAULT '',
  Complemento      VARCHAR(40) NOT NULL DEFAULT '',
  Bairro           VARCHAR(40) NOT NULL DEFAULT '',
  NomeMunic        VARCHAR(40) NOT NULL DEFAULT '',
  SiglaEstado      VARCHAR(2)  NOT NULL DEFAULT '',
  CEP              VARCHAR(10) NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoEstab)
);

-- Organisational units, by their classification text ("01.02.003").
CREATE TABLE Organograma (
  CodigoEmpresa INTEGER NOT NULL REFERENCES Empresa,
  ClassifOrgan  VARCHAR(20) NOT NULL,
  DescrOrgan    VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, ClassifOrgan)
);

CREATE TABLE Cargo (
  CodigoEmpresa INTEGER NOT NULL REFERENCES Empresa,
  CodigoCargo   VARCHAR(10) NOT NULL,
  DescrCargo    VARCHAR(60) NOT NULL,
  CBO           VARCHAR(7)  NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoCargo)
);

CREATE TABLE EstrutSalarial (
  CodigoEmpresa     INTEGER NOT NULL REFERENCES Empresa,
  CodigoEstrutSal   VARCHAR(10) NOT NULL,
  DescrEstrutSal    VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoEstrutSal)
);

CREATE TABLE TabSalarial (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoEstrutSal VARCHAR(10) NOT NULL,
  CodigoTabSal    VARCHAR(10) NOT NULL,
  DescrTabSal     VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoEstrutSal, CodigoTabSal),
  FOREIGN KEY (CodigoEmpresa, CodigoEstrutSal) REFERENCES EstrutSalarial
);

-- ---------------------------------------------------------------------------------------------
-- Working schedules
-- ---------------------------------------------------------------------------------------------

-- TotalDias is the length of the schedule's cycle in days: 7 for a weekly schedule, 2 for 12x36.
CREATE TABLE Escala (
  CodigoEscala    INTEGER NOT NULL PRIMARY KEY,
  DescrEscala     VARCHAR(60) NOT NULL,
  CargaHorMensal  NUMERIC       NOT NULL DEFAULT 0,  -- decimal hours, no scale (7:20 is 7.333...)
  CargaHorDiaria  NUMERIC       NOT NULL DEFAULT 0,  -- decimal hours, no scale
  TotalDias       INTEGER NOT NULL DEFAULT 7
);

-- The days of a schedule's cycle. Dia is the weekday for a weekly schedule (1 Sunday .. 7 Saturday)
-- and the day of the cycle otherwise; a split shift is two rows of one day (Seq 1 and 2).
-- TipoHorario: 1 working hours, 2 day off ("Folga"), 3 holiday, 4 compensated, 5 weekly rest (DSR).
-- Times are decimal hours: 13.5 is 13:30. NUMERIC without a scale: 16:20 is 16.333..., which two
-- decimals would cut, and a server keeps the scale it is given. The summary texts of the schedule
-- read the entry and exit times; NumeroHoras is kept for the payroll.
CREATE TABLE EscalaDia (
  CodigoEscala INTEGER NOT NULL REFERENCES Escala,
  Dia          INTEGER NOT NULL,
  Seq          INTEGER NOT NULL DEFAULT 1,
  TipoHorario  INTEGER NOT NULL,
  HoraEntrada  NUMERIC      NOT NULL DEFAULT 0,
  HoraSaida    NUMERIC      NOT NULL DEFAULT 0,
  NumeroHoras  NUMERIC      NOT NULL DEFAULT 0,
  PRIMARY KEY (CodigoEscala, Dia, Seq)
);

-- One dated reference week per schedule, Sunday to Saturday (a cycle of another length is repeated
-- or cut to fill it): what the weekly working-hours table lists, with real dates so that weekdays
-- come from the date and a holiday of that week can show as one.
CREATE TABLE EscalaData (
  CodigoEscala INTEGER NOT NULL REFERENCES Escala,
  Data         DATE    NOT NULL,
  Seq          INTEGER NOT NULL DEFAULT 1,
  TipoHorario  INTEGER NOT NULL,
  HoraEntrada  NUMERIC      NOT NULL DEFAULT 0,
  HoraSaida    NUMERIC      NOT NULL DEFAULT 0,
  NumeroHoras  NUMERIC      NOT NULL DEFAULT 0,
  PRIMARY KEY (CodigoEscala, Data, Seq)
);

-- ---------------------------------------------------------------------------------------------
-- Employee contracts
-- ---------------------------------------------------------------------------------------------

-- CodigoCargo, ValorSal, TipoSalario and CodigoEscala are the current values; the histories below
-- keep how they came to be. Sexo: 1 male, 2 female. TipoSalario: 1 monthly, 2 commission, 3 class,
-- 4 daily, 5 hourly, 6 task. CEP holds the bare mask " .   -   " when the postcode is unknown.
CREATE TABLE FuncContrato (
  CodigoEmpresa       INTEGER NOT NULL REFERENCES Empresa,
  CodigoFuncContr     INTEGER NOT NULL,
  CodigoEstab         INTEGER NOT NULL,
  NomeFunc            VARCHAR(70) NOT NULL,
  Sexo                INTEGER NOT NULL,
  DataNasc            DATE,
  NomeMunicNasc       VARCHAR(40) NOT NULL DEFAULT '',
  SiglaEstadoNasc     VARCHAR(2)  NOT NULL DEFAULT '',
  CodigoNacionalidade INTEGER REFERENCES Nacionalidade,
  CodigoGrauInstr     INTEGER REFERENCES GrauInstrucao,
  CodigoEstadoCivil   INTEGER REFERENCES EstadoCivil,
  CodigoRacaCor       INTEGER REFERENCES RacaCor,
  CPF                 VARCHAR(14) NOT NULL DEFAULT '',  -- "123.456.789-09"
  RG                  VARCHAR(20) NOT NULL DEFAULT '',
  NumeroCTPS          VARCHAR(10) NOT NULL DEFAULT '',
  SerieCTPS           VARCHAR(6)  NOT NULL DEFAULT '',
  SiglaEstadoCTPS     VARCHAR(2)  NOT NULL DEFAULT '',
  PIS                 VARCHAR(14) NOT NULL DEFAULT '',  -- "123.45678.90-1"
  TituloEleitor       VARCHAR(14) NOT NULL DEFAULT '',
  DataAdm             DATE NOT NULL,
  DataResc            DATE,
  CodigoCargo         VARCHAR(10) NOT NULL,
  ValorSal            NUMERIC(15,2) NOT NULL DEFAULT 0,
  TipoSalario         INTEGER NOT NULL DEFAULT 1,
  CodigoEscala        INTEGER REFERENCES Escala,
  CodigoConselho      INTEGER NOT NULL DEFAULT 0,
  CodigoTipoLograd    INTEGER REFERENCES TipoLogradouro,
  Endereco            VARCHAR(60) NOT NULL DEFAULT '',
  Numero              VARCHAR(10) NOT NULL DEFAULT '',
  Complemento         VARCHAR(40) NOT NULL DEFAULT '',
  Bairro              VARCHAR(40) NOT NULL DEFAULT '',
  NomeMunic           VARCHAR(40) NOT NULL DEFAULT '',
  SiglaEstado         VARCHAR(2)  NOT NULL DEFAULT '',
  CEP                 VARCHAR(10) NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr),
  FOREIGN KEY (CodigoEmpresa, CodigoEstab) REFERENCES Estabelecimento,
  FOREIGN KEY (CodigoEmpresa, CodigoCargo) REFERENCES Cargo
);

-- Parentesco: two-digit relationship code '01'..'22' ('02' spouse, '03' parent). Sexo 1/2.
CREATE TABLE Dependente (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  CodigoDepend    INTEGER NOT NULL,
  NomeDepend      VARCHAR(70) NOT NULL,
  DataNasc        DATE,
  Parentesco      VARCHAR(2) NOT NULL,
  Sexo            INTEGER NOT NULL,
  CPF             VARCHAR(14) NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, CodigoDepend),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- ---------------------------------------------------------------------------------------------
-- Histories, one row per change
-- ---------------------------------------------------------------------------------------------

-- Seq orders several changes of one day.
CREATE TABLE FuncSalario (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataInicial     DATE NOT NULL,
  Seq             INTEGER NOT NULL DEFAULT 1,
  ValorSal        NUMERIC(15,2) NOT NULL,
  TipoSalario     INTEGER NOT NULL,
  CodigoMotivo    INTEGER REFERENCES Motivo,
  CodigoEstrutSal VARCHAR(10),
  CodigoTabSal    VARCHAR(10),
  DataEfeito      DATE,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, Seq),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

CREATE TABLE FuncCargo (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataInicial     DATE NOT NULL,
  CodigoCargo     VARCHAR(10) NOT NULL,
  CodigoMotivo    INTEGER REFERENCES Motivo,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

CREATE TABLE FuncEscala (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataInicial     DATE NOT NULL,
  CodigoEscala    INTEGER NOT NULL REFERENCES Escala,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- Transfers between establishments and organisational units.
CREATE TABLE FuncLocal (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataTransf      DATE NOT NULL,
  CodigoEstab     INTEGER NOT NULL,
  ClassifOrgan    VARCHAR(20),
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataTransf),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- DataFinal is a timestamp: a stability ends at a moment, not only on a day.
CREATE TABLE FuncEstabil (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataInicial     DATE NOT NULL,
  DataFinal       TIMESTAMP,
  CodigoEstabil   INTEGER NOT NULL REFERENCES Estabilidade,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, CodigoEstabil),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- DataTermino is null while the leave lasts.
CREATE TABLE Afastamento (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataAfast       DATE NOT NULL,
  DataTermino     DATE,
  CodigoSit       INTEGER NOT NULL REFERENCES Situacao,
  Observ          VARCHAR(200) NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataAfast),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- Acquisition periods of vacation, with the day counts that reduce the right.
CREATE TABLE PeriodoFerias (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataInicial     DATE NOT NULL,
  DataFinal       DATE NOT NULL,
  DiasFaltas      INTEGER NOT NULL DEFAULT 0,
  DiasAfast       INTEGER NOT NULL DEFAULT 0,
  DiasLicRem      INTEGER NOT NULL DEFAULT 0,
  DiasLicMatern   INTEGER NOT NULL DEFAULT 0,
  DiasServMilit   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- Vacation receipts of a period (a period may be taken in parts). DataInicialFerias..DataFinalFerias
-- spans the whole receipt, abono days included; DataAbono..DataFimAbono are the sold days, at the
-- start or at the end of that span; both null when DiasAbono is 0.
CREATE TABLE ReciboFerias (
  CodigoEmpresa     INTEGER NOT NULL,
  CodigoFuncContr   INTEGER NOT NULL,
  DataInicial       DATE NOT NULL,
  Seq               INTEGER NOT NULL DEFAULT 1,
  DataInicialFerias DATE NOT NULL,
  DataFinalFerias   DATE NOT NULL,
  DiasFerias        INTEGER NOT NULL,
  DiasAbono         INTEGER NOT NULL DEFAULT 0,
  DataAbono         DATE,
  DataFimAbono      DATE,
  TipoFerias        INTEGER NOT NULL DEFAULT 1 REFERENCES TipoFerias,
  DataPagto         DATE,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, Seq),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr, DataInicial) REFERENCES PeriodoFerias
);

CREATE TABLE PERIODOCALCULO (
  CODIGOEMPRESA    INTEGER NOT NULL REFERENCES Empresa,
  CODIGOPERCALCULO INTEGER NOT NULL,     -- any code of the payroll (the demo's are yyyymm)
  COMPET           DATE NOT NULL,         -- first day of the month
  TIPOCALCULO      INTEGER NOT NULL DEFAULT 1,
  DATAPAGTO        DATE,
  PRIMARY KEY (CODIGOEMPRESA, CODIGOPERCALCULO)
);

-- The five kinds of union contribution, as the record's columns are captioned.
CREATE TABLE TIPOGRCS (
  TIPOGRCS      INTEGER NOT NULL PRIMARY KEY,
  DESCRTIPOGRCS VARCHAR(30) NOT NULL
);
INSERT INTO TIPOGRCS (TIPOGRCS, DESCRTIPOGRCS) VALUES
  (1, 'Sindical'), (2, 'Assistencial'), (3, 'Confederativa'), (4, 'Mensalidade'), (5, 'Outras');

-- Union contributions of a calculation period. TIPOGRCS 1..5 (TIPOGRCS table); CODIGOSIND null when the
-- contribution names no union.
CREATE TABLE GRCS (
  CODIGOEMPRESA    INTEGER NOT NULL,
  CODIGOFUNCCONTR  INTEGER NOT NULL,
  CODIGOPERCALCULO INTEGER NOT NULL,
  CODIGOSIND       INTEGER REFERENCES SINDICATO,
  TIPOGRCS         INTEGER NOT NULL,
  VALORCONTRIB     NUMERIC(15,2) NOT NULL DEFAULT 0,
  FOREIGN KEY (CODIGOEMPRESA, CODIGOPERCALCULO) REFERENCES PERIODOCALCULO,
  FOREIGN KEY (CODIGOEMPRESA, CODIGOFUNCCONTR) REFERENCES FuncContrato
);
CREATE INDEX GRCS_Func ON GRCS (CODIGOEMPRESA, CODIGOFUNCCONTR, CODIGOPERCALCULO);

-- Hazard additions in per cent; AGENTENOCIVO is 0, 15, 20 or 25 (years to special retirement).
CREATE TABLE FUNCADICIONAL (
  CODIGOEMPRESA   INTEGER NOT NULL,
  CODIGOFUNCCONTR INTEGER NOT NULL,
  DATAINICIAL     DATE NOT NULL,
  PERCINSALUB     NUMERIC(15,2) NOT NULL DEFAULT 0,
  PERCPERICUL     NUMERIC(15,2) NOT NULL DEFAULT 0,
  PERCINNATURA    NUMERIC(15,2) NOT NULL DEFAULT 0,
  PERCTRANSF      NUMERIC(15,2) NOT NULL DEFAULT 0,
  PERCESPEC       NUMERIC(15,2) NOT NULL DEFAULT 0,
  JAEXPOSTO       INTEGER NOT NULL DEFAULT 0,
  AGENTENOCIVO    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CODIGOEMPRESA, CODIGOFUNCCONTR, DATAINICIAL),
  FOREIGN KEY (CODIGOEMPRESA, CODIGOFUNCCONTR) REFERENCES FuncContrato
);

CREATE TABLE FuncAnotacao (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataAnot        TIMESTAMP NOT NULL,
  CodigoAnot      INTEGER NOT NULL REFERENCES Anotacao,
  Observ          VARCHAR(2000) NOT NULL DEFAULT '',
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataAnot, CodigoAnot),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- Termination of a contract. TIPOAFASTCAGED is the leave type code reported for it ("31", "32", ...);
-- AVISOPREVIO: 0 none, 1 worked, 2 indemnified, 3 absence/dismissal, 4 partly worked, other values
-- other kinds; INICIOCONTAGEM 1 when the notice days count from DATAAVPREVIO itself. TipoRescisao and
-- DataPgtoResc are not read by the record.
CREATE TABLE Rescisao (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataResc        DATE NOT NULL,
  CodigoCausa     INTEGER NOT NULL REFERENCES CausaRescisao,
  TipoAfastCaged  VARCHAR(4) NOT NULL DEFAULT '',
  TipoRescisao    INTEGER NOT NULL DEFAULT 1,
  DataPgtoResc    DATE,
  AvisoPrevio     INTEGER NOT NULL DEFAULT 0,
  DataAvPrevio    DATE,
  DiasAvisoTrab   INTEGER NOT NULL DEFAULT 0,
  DiasAvInden     INTEGER NOT NULL DEFAULT 0,
  DiasAvReav      INTEGER NOT NULL DEFAULT 0,
  InicioContagem  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataResc),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);

-- Teaching contracts: class type, pay per class and the class load in minutes from DataInicial on
-- (QtdeHoraDiaria, which the record prints as the load per week).
CREATE TABLE FuncContratoProf (
  CodigoEmpresa      INTEGER NOT NULL,
  CodigoFuncContr    INTEGER NOT NULL,
  DataInicial        DATE NOT NULL,
  CodigoProfTipoAula INTEGER NOT NULL REFERENCES ProfTipoAula,
  ValorAula          NUMERIC(15,2) NOT NULL DEFAULT 0,
  CodigoMotivo       INTEGER REFERENCES Motivo,
  QtdeHoraDiaria     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, CodigoProfTipoAula),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES FuncContrato
);
