-- Position history of one contract from the latest change to the earliest: the merge with the
-- salary history walks both from the latest. Two values by position, company then contract.
select C.DataInicial DataInicial,
       CA.DescrCargo DescrCargo,
       CA.CBO Cbo,
       M.DescrMotivo DescrMotivo,
       C.CodigoCargo CodigoCargo
  from FuncCargo C
  left join Cargo CA on CA.CodigoEmpresa = C.CodigoEmpresa and CA.CodigoCargo = C.CodigoCargo
  left join Motivo M on M.CodigoMotivo = C.CodigoMotivo
 where C.CodigoEmpresa = :CodigoEmpresa
   and C.CodigoFuncContr = :CodigoFuncContr
 order by C.DataInicial desc
