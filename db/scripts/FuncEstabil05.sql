-- Stability periods of one contract, earliest first; feDataFinal is a timestamp.
select FE.DataInicial feDataInicial,
       FE.DataFinal feDataFinal,
       FE.CodigoEstabil feCodigoEstabil,
       E.DescrEstabil estDescrEstabil
  from FuncEstabil FE
  left join Estabilidade E on E.CodigoEstabil = FE.CodigoEstabil
 where FE.CodigoEmpresa = :CodigoEmpresa
   and FE.CodigoFuncContr = :CodigoFuncContr
 order by FE.DataInicial, FE.CodigoEstabil
