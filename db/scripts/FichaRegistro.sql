-- The report's main query: one row per employee contract with what the registration record shows.
-- The host appends the company and contract conditions and the order after the final where.
select F.CodigoEmpresa CodigoEmpresa,
       E.NomeEmpresa NomeEmpresa,
       F.CodigoEstab CodigoEstab,
       ES.NomeFantasia NomeEstab,
       ES.InscrFederal InscrFederalEstab,
       trim(coalesce(TLE.DescrTipoLograd, '') || ' ' || ES.Endereco)
         || case when ES.Numero <> '' then ', ' || ES.Numero else '' end
         || case when ES.Complemento <> '' then ' ' || ES.Complemento else '' end
         || case when ES.Bairro <> '' then ' - ' || ES.Bairro else '' end
         || case when ES.NomeMunic <> '' then ' - ' || ES.NomeMunic else '' end
         || case when ES.SiglaEstado <> '' then ' - ' || ES.SiglaEstado else '' end EnderecoEstab,
       -- The bare mask of an unknown postcode shows as nothing.
       case when trim(replace(replace(coalesce(ES.CEP, ''), '.', ''), '-', '')) = '' then '' else ES.CEP end CEPEstab,
       F.CodigoFuncContr CodigoFuncContr,
       F.NomeFunc NomeFunc,
       case F.Sexo when 1 then 'Masculino' when 2 then 'Feminino' else '' end Sexo,
       F.DataNasc DataNasc,
       F.NomeMunicNasc NomeMunicNasc,
       F.SiglaEstadoNasc SiglaEstadoNasc,
       coalesce(NA.DescrNacionalidade, '') Nacionalidade,
       coalesce(GI.DescrGrauInstr, '') DescrGrauInstr,
       coalesce(EC.DescrEstadoCivil, '') DescrEstadoCivil,
       coalesce(RC.DescrRacaCor, '') DescrRacaCor,
       F.CPF CPF,
       F.RG RG,
       F.NumeroCTPS NumeroCTPS,
       F.SerieCTPS SerieCTPS,
       F.SiglaEstadoCTPS SiglaEstadoCTPS,
       F.PIS PIS,
       F.TituloEleitor TituloEleitor,
       F.DataAdm DataAdm,
       F.DataResc DataResc,
       F.CodigoCargo CodigoCargo,
       coalesce(CA.DescrCargo, '') DescrCargo,
       coalesce(CA.CBO, '') CBO,
       F.ValorSal ValorSal,
       case F.TipoSalario when 1 then 'Mensal' when 2 then 'Comissão' when 3 then 'Aula'
                          when 4 then 'Diário' when 5 then 'Hora' when 6 then 'Tarefa'
                          else '' end DescrTipoSalario,
       F.CodigoEscala CodigoEscala,
       coalesce(EE.DescrEscala, '') DescrEscala,
       F.CodigoConselho CodigoConselho,
       coalesce(TLF.DescrTipoLograd, '') DescrTipoLograd_1,
       F.Endereco EnderEstab,
       F.Numero Numero,
       F.Complemento ComplEnderEstab,
       F.Bairro Bairro,
       F.NomeMunic NomeMunicEstab,
       F.SiglaEstado SiglaEstadoEstab,
       F.CEP CEP
  from FuncContrato F
  join Empresa E on E.CodigoEmpresa = F.CodigoEmpresa
  left join Estabelecimento ES on ES.CodigoEmpresa = F.CodigoEmpresa and ES.CodigoEstab = F.CodigoEstab
  left join TipoLogradouro TLE on TLE.CodigoTipoLograd = ES.CodigoTipoLograd
  left join TipoLogradouro TLF on TLF.CodigoTipoLograd = F.CodigoTipoLograd
  left join Nacionalidade NA on NA.CodigoNacionalidade = F.CodigoNacionalidade
  left join GrauInstrucao GI on GI.CodigoGrauInstr = F.CodigoGrauInstr
  left join EstadoCivil EC on EC.CodigoEstadoCivil = F.CodigoEstadoCivil
  left join RacaCor RC on RC.CodigoRacaCor = F.CodigoRacaCor
  left join Cargo CA on CA.CodigoEmpresa = F.CodigoEmpresa and CA.CodigoCargo = F.CodigoCargo
  left join Escala EE on EE.CodigoEscala = F.CodigoEscala
where 0 = 0 