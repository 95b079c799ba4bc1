-- Union contributions of one contract, one row per record, by competence; NomeSind is null for a
-- contribution that names no union. Two values by position, company then contract.
select PC.COMPET Compet,
       S.NOMESIND NomeSind,
       G.VALORCONTRIB ValorContrib,
       G.TIPOGRCS TipoGRCS,
       G.CODIGOSIND CodigoSind
  from GRCS G
  join PERIODOCALCULO PC on PC.CODIGOEMPRESA = G.CODIGOEMPRESA
                        and PC.CODIGOPERCALCULO = G.CODIGOPERCALCULO
  left join SINDICATO S on S.CODIGOSIND = G.CODIGOSIND
 where G.CODIGOEMPRESA = :CodigoEmpresa
   and G.CODIGOFUNCCONTR = :CodigoFuncContr
 order by PC.COMPET, G.TIPOGRCS, G.CODIGOSIND
