-- Salary history of one contract, earliest change first, with the reason of each change.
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
 order by S.DataInicial, S.Seq
