-- Position history of one contract, earliest first, with the occupation code (CBO) and reason.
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
 order by C.DataInicial
