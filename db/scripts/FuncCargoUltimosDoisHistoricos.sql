-- The last two position changes of one contract, in chronological order.
select C.DataInicial fcDataInicial,
       C.CodigoCargo fcCodigoCargo,
       CA.DescrCargo carDescrCargo,
       C.CodigoMotivo fcCodigoMotivo,
       M.DescrMotivo motDescrMotivo,
       CA.CBO carCBO
  from FuncCargo C
  left join Cargo CA on CA.CodigoEmpresa = C.CodigoEmpresa and CA.CodigoCargo = C.CodigoCargo
  left join Motivo M on M.CodigoMotivo = C.CodigoMotivo
 where C.CodigoEmpresa = :CodigoEmpresa
   and C.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncCargo C2
         where C2.CodigoEmpresa = C.CodigoEmpresa
           and C2.CodigoFuncContr = C.CodigoFuncContr
           and C2.DataInicial > C.DataInicial) < 2
 order by C.DataInicial
