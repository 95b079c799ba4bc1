-- The last two leaves of one contract, in chronological order.
select A.DataAfast afDataAfast,
       A.DataTermino afDataTermino,
       A.CodigoSit afCodigoSit,
       S.DescrSit sitDescrSit,
       A.Observ afObserv
  from Afastamento A
  left join Situacao S on S.CodigoSit = A.CodigoSit
 where A.CodigoEmpresa = :CodigoEmpresa
   and A.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from Afastamento A2
         where A2.CodigoEmpresa = A.CodigoEmpresa
           and A2.CodigoFuncContr = A.CodigoFuncContr
           and A2.DataAfast > A.DataAfast) < 2
 order by A.DataAfast
