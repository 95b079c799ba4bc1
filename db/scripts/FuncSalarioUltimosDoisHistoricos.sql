-- The last two salary changes of one contract, in chronological order. The count of later rows
-- keeps every column a plain column reference, so the fields keep their declared types.
select S.ValorSal fsValorSal,
       S.DataInicial fsDataInicial,
       S.TipoSalario fsTipoSalario,
       S.CodigoMotivo fsCodigoMotivo,
       M.DescrMotivo motDescrMotivo,
       S.CodigoEstrutSal fsCodigoEstrutSal,
       S.CodigoTabSal fsCodigoTabSal,
       S.DataEfeito FSDataEfeito,
       S.Seq FSSEQ
  from FuncSalario S
  left join Motivo M on M.CodigoMotivo = S.CodigoMotivo
 where S.CodigoEmpresa = :CodigoEmpresa
   and S.CodigoFuncContr = :CodigoFuncContr
   and (select count(*)
          from FuncSalario S2
         where S2.CodigoEmpresa = S.CodigoEmpresa
           and S2.CodigoFuncContr = S.CodigoFuncContr
           and (S2.DataInicial > S.DataInicial
                or (S2.DataInicial = S.DataInicial and S2.Seq > S.Seq))) < 2
 order by S.DataInicial, S.Seq
