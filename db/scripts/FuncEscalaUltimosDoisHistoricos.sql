-- The last two schedule changes of one contract, in chronological order.
select FE.DataInicial feDataInicial,
       FE.CodigoEscala feCodigoEscala,
       E.DescrEscala esDescrEscala,
       E.CargaHorMensal esCargaHorMensal,
       E.CargaHorDiaria esCargaHorDiaria
  from FuncEscala FE
  left join Escala E on E.CodigoEscala = FE.CodigoEscala
 where FE.CodigoEmpresa = :CodigoEmpresa
   and FE.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncEscala FE2
         where FE2.CodigoEmpresa = FE.CodigoEmpresa
           and FE2.CodigoFuncContr = FE.CodigoFuncContr
           and FE2.DataInicial > FE.DataInicial) < 2
 order by FE.DataInicial
