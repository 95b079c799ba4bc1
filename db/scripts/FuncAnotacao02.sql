-- Annotations of one contract, earliest first, with their observation text.
select A.DataAnot faDataAnot,
       A.CodigoAnot faCodigoAnot,
       N.DescrAnot anotDescrAnot,
       A.Observ Observ
  from FuncAnotacao A
  left join Anotacao N on N.CodigoAnot = A.CodigoAnot
 where A.CodigoEmpresa = :CodigoEmpresa
   and A.CodigoFuncContr = :CodigoFuncContr
 order by A.DataAnot, A.CodigoAnot
