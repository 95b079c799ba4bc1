-- The last two transfers of one contract, in chronological order.
select L.DataTransf flDataTransf,
       L.CodigoEstab flCodigoEstab,
       ES.NomeFantasia esNomeFantasia,
       L.ClassifOrgan flClassifOrgan,
       O.DescrOrgan organDescrOrgan,
       ES.InscrFederal esInscrFederal
  from FuncLocal L
  left join Estabelecimento ES on ES.CodigoEmpresa = L.CodigoEmpresa and ES.CodigoEstab = L.CodigoEstab
  left join Organograma O on O.CodigoEmpresa = L.CodigoEmpresa and O.ClassifOrgan = L.ClassifOrgan
 where L.CodigoEmpresa = :CodigoEmpresa
   and L.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncLocal L2
         where L2.CodigoEmpresa = L.CodigoEmpresa
           and L2.CodigoFuncContr = L.CodigoFuncContr
           and L2.DataTransf > L.DataTransf) < 2
 order by L.DataTransf
