-- A record at the limits, applied over db/schema.sql: every text at its column's maximum length,
-- accents and "ç" everywhere, 12 dependents, 40 salary changes, 30 leaves, a professor whose
-- contract has ended; and a second, ordinary contract so the run has two records.
INSERT INTO Nacionalidade VALUES (10, substr('Brasileira naturalizada por opção, conforme decisão judicial já publicada', 1, 40));
INSERT INTO GrauInstrucao VALUES (9, substr('Educação superior completa, com pós-graduação e especialização em gestão ção', 1, 60));
INSERT INTO EstadoCivil VALUES (6, substr('União estável reconhecida em cartório ção', 1, 30));
INSERT INTO RacaCor VALUES (3, substr('Parda, conforme autodeclaração ção', 1, 30));
INSERT INTO TipoLogradouro VALUES (1, substr('Travessa de pedestres sem saída', 1, 30));
INSERT INTO Motivo VALUES (1, substr('Reajuste por convenção coletiva de trabalho da categoria, ação de', 1, 60)),
                          (2, 'Promoção');
INSERT INTO Situacao VALUES (1, substr('Afastamento por doença não relacionada ao trabalho, licença prevista', 1, 60));
INSERT INTO Estabilidade VALUES (1, substr('Estabilidade provisória de gestante, até cinco meses após o parto ção', 1, 60));
INSERT INTO Anotacao VALUES (1, substr('Alteração contratual por acordo individual, ratificada pela direção ção', 1, 60));
INSERT INTO CausaRescisao VALUES (1, substr('Rescisão sem justa causa por iniciativa do empregador, com aviso ção', 1, 60));
INSERT INTO TipoFerias VALUES (1, 'Individual'), (2, 'Coletiva');
INSERT INTO ProfTipoAula VALUES (1, substr('Aula de educação física em período integral, com atividades práticas ção', 1, 60));
INSERT INTO SINDICATO VALUES (1, substr('Sindicato dos Empregados em Estabelecimentos de Ensino da Região Metropolitana', 1, 60));
INSERT INTO Empresa VALUES (1, substr('Associação Educacional São João da Conceição de Ensino Fundamental e Médio Ltda. ção', 1, 80),
                            'Colégio São João', '12.345.678/0001-90');
INSERT INTO Estabelecimento VALUES (1, 1, substr('Unidade Educacional São José dos Pinhais - Campus Afonso Pena', 1, 60), '12.345.678/0002-71', 1,
  substr('Professor Doutor João Evangelista Gonçalves da Conceição Araújo Júnior', 1, 60), '1234-A', substr('Bloco C, sala 1203, edifício comercial Açaí', 1, 40),
  substr('Jardim São Cristóvão das Araucárias do Paraná', 1, 40), substr('São José dos Pinhais da Região Metropolitana', 1, 40), 'PR', '83.005-420');
INSERT INTO Organograma VALUES (1, '01.02.003', substr('Coordenação pedagógica de educação física e esportes, ação de', 1, 60));
INSERT INTO Cargo VALUES (1, '0001', substr('Professor de educação física do ensino fundamental e médio, nível ç', 1, 60), '2313-15'),
                         (1, '0002', 'Auxiliar de Secretaria', '4110-10');
INSERT INTO Escala VALUES (1, substr('Segunda a sexta-feira em dois turnos, com intervalo para refeição ção', 1, 60), 220, 8, 7);
-- Two turns every weekday: the turns of one day must stay on one sheet.
INSERT INTO EscalaDia VALUES (1, 1, 1, 5, 0, 0, 0), (1, 7, 1, 4, 0, 0, 0),
  (1, 2, 1, 1, 7, 11, 4), (1, 2, 2, 1, 12, 16, 4), (1, 2, 3, 1, 18, 22, 4),
  (1, 3, 1, 1, 7, 11, 4), (1, 3, 2, 1, 12, 16, 4), (1, 3, 3, 1, 18, 22, 4),
  (1, 4, 1, 1, 7, 11, 4), (1, 4, 2, 1, 12, 16, 4), (1, 4, 3, 1, 18, 22, 4),
  (1, 5, 1, 1, 7, 11, 4), (1, 5, 2, 1, 12, 16, 4), (1, 5, 3, 1, 18, 22, 4),
  (1, 6, 1, 1, 7, 11, 4), (1, 6, 2, 1, 12, 16, 4), (1, 6, 3, 1, 18, 22, 4);
INSERT INTO FuncContrato VALUES (1, 1, 1,
  substr('MARIA DA CONCEIÇÃO GONÇALVES DE ARAÚJO ASSUNÇÃO BRAGANÇA PIÇARRA MONÇORES DA SILVA', 1, 70), 2, '1975-03-14',
  substr('São João do Caiuá da Região Noroeste do Paraná', 1, 40), 'PR', 10, 9, 6, 3,
  '123.456.789-09', substr('12.345.678-9 SESP/PR emitido em', 1, 20), '1234567890', '00123A', 'PR', '123.45678.90-1', '0123 4567 0890',
  '2001-02-01', '2024-06-28', '0001', 12345.67, 3, 1, 0, 1,
  substr('Rua Professor Doutor Antônio Gonçalves da Conceição Araújo Júnior', 1, 60), '12345-B', substr('Apartamento 1203, bloco Ç, condomínio Açaí', 1, 40),
  substr('Jardim São Cristóvão das Araucárias do Paraná', 1, 40), substr('São José dos Pinhais da Região Metropolitana', 1, 40), 'PR', '83.005-420');
INSERT INTO FuncContrato (CodigoEmpresa, CodigoFuncContr, CodigoEstab, NomeFunc, Sexo, DataNasc, DataAdm, CodigoCargo, ValorSal, CodigoEscala)
  VALUES (1, 2, 1, 'José Estêvão', 1, '1990-01-01', '2020-01-02', '0002', 2500, 1);
-- Parents, a spouse and nine children and stepchildren with the longest relationship kinds.
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 12)
INSERT INTO Dependente
  SELECT 1, 1, I, substr('DEPENDENTE ' || I || ' DA CONCEIÇÃO GONÇALVES DE ARAÚJO ASSUNÇÃO BRAGANÇA PIÇARRA MONÇORES', 1, 70),
         CASE WHEN I <= 3 THEN '1950-01-01' ELSE '2005-01-' || printf('%02d', I) END,
         CASE I WHEN 1 THEN '03' WHEN 2 THEN '03' WHEN 3 THEN '02' WHEN 4 THEN '19' WHEN 5 THEN '20' ELSE printf('%02d', 4 + I) END,
         1 + (I % 2), ''
  FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 39)
INSERT INTO FuncSalario SELECT 1, 1, date('2001-02-01', '+' || (I * 6) || ' months'), 1, 1000 + I * 250.5, 3,
                               1 + (I % 2), 'EST', 'TAB', date('2001-02-01', '+' || (I * 6) || ' months') FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 9)
INSERT INTO FuncCargo SELECT 1, 1, date('2001-02-01', '+' || (I * 24) || ' months'), '0001', 1 + (I % 2) FROM N;
INSERT INTO FuncEscala VALUES (1, 1, '2001-02-01', 1), (1, 2, '2020-01-02', 1);
INSERT INTO FuncLocal VALUES (1, 1, '2001-02-01', 1, '01.02.003');
INSERT INTO FuncEstabil VALUES (1, 1, '2010-01-01', '2010-09-30 00:00:00', 1);
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 29)
INSERT INTO Afastamento SELECT 1, 1, date('2002-01-10', '+' || (I * 7) || ' months'), date('2002-01-24', '+' || (I * 7) || ' months'), 1,
  substr('Afastamento ' || (I + 1) || ': atestado médico apresentado à coordenação, com perícia e comunicação ao órgão de previdência, ação nº ' ||
         (I + 1) || ', conforme o laudo do médico do trabalho e a declaração da instituição de saúde responsável pelo atendimento ção', 1, 200)
  FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 21)
INSERT INTO PeriodoFerias SELECT 1, 1, date('2001-02-01', '+' || I || ' years'), date('2002-01-31', '+' || I || ' years'), I % 4, 0, 0, 0, 0 FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 20)
INSERT INTO ReciboFerias SELECT 1, 1, date('2001-02-01', '+' || I || ' years'), 1, date('2002-07-01', '+' || I || ' years'),
  date('2002-07-30', '+' || I || ' years'), 30, 0, NULL, NULL, 1 + (I % 2), NULL FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 14)
INSERT INTO PERIODOCALCULO SELECT 1, 202301 + I, date('2023-01-01', '+' || I || ' months'), 1, NULL FROM N;
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 14)
INSERT INTO GRCS SELECT 1, 1, 202301 + I, 1, 1 + (I % 5), 123.45 + I FROM N;
INSERT INTO FUNCADICIONAL VALUES (1, 1, '2001-02-01', 20, 0, 0, 0, 0, 1, 25);
INSERT INTO FuncAnotacao VALUES (1, 1, '2005-05-05 00:00:00', 1,
  substr(replace(printf('%.2000c', '*'), '*', 'Anotação de alteração contratual com justificação da direção pedagógica. '), 1, 2000));
INSERT INTO Rescisao VALUES (1, 1, '2024-06-28', 1, '31', 1, '2024-07-08', 2, '2024-05-29', 0, 30, 0, 0);
INSERT INTO FuncContratoProf VALUES (1, 1, '2001-02-01', 1, 55.5, 1, 1200), (1, 1, '2010-02-01', 1, 75.25, 2, 1500);
