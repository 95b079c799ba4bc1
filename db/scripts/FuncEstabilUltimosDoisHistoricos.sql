-- The last two stability periods of one contract, in chronological order.
select FE.DataInicial feDataInicial,
       FE.DataFinal feDataFinal,
       FE.CodigoEstabil feCodigoEstabil,
       E.DescrEstabil estDescrEstabil
  from FuncEstabil FE
  left join Estabilidade E on E.CodigoEstabil = FE.CodigoEstabil
 where FE.CodigoEmpresa = :CodigoEmpresa
   and FE.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncEstabil FE2
         where FE2.CodigoEmpresa = FE.CodigoEmpresa
           and FE2.CodigoFuncContr = FE.CodigoFuncContr
           and (FE2.DataInicial > FE.DataInicial
                or (FE2.DataInicial = FE.DataInicial and FE2.CodigoEstabil > FE.CodigoEstabil))) < 2
 order by FE.DataInicial, FE.CodigoEstabil
