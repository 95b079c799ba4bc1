-- Workplace history of one contract, earliest transfer first: establishment and organisational unit.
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
 order by L.DataTransf
