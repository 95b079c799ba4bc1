-- The last two annotations of one contract, in chronological order.
select A.DataAnot faDataAnot,
       A.CodigoAnot faCodigoAnot,
       N.DescrAnot anotDescrAnot,
       A.Observ Observ
  from FuncAnotacao A
  left join Anotacao N on N.CodigoAnot = A.CodigoAnot
 where A.CodigoEmpresa = :CodigoEmpresa
   and A.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncAnotacao A2
         where A2.CodigoEmpresa = A.CodigoEmpresa
           and A2.CodigoFuncContr = A.CodigoFuncContr
           and (A2.DataAnot > A.DataAnot
                or (A2.DataAnot = A.DataAnot and A2.CodigoAnot > A.CodigoAnot))) < 2
 order by A.DataAnot, A.CodigoAnot
