-- Working-schedule history of one contract, earliest first, with the schedule's monthly and daily
-- workload in decimal hours.
select FE.DataInicial feDataInicial,
       FE.CodigoEscala feCodigoEscala,
       E.DescrEscala esDescrEscala,
       E.CargaHorMensal esCargaHorMensal,
       E.CargaHorDiaria esCargaHorDiaria
  from FuncEscala FE
  left join Escala E on E.CodigoEscala = FE.CodigoEscala
 where FE.CodigoEmpresa = :CodigoEmpresa
   and FE.CodigoFuncContr = :CodigoFuncContr
 order by FE.DataInicial
