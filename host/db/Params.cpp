// The parameter collection of a query: named values, looked up without regard to case.
#include "Params.h"

// Appends parameters to a list and finds them again by position or by name. Each one is its own
// heap object owned by the list, so a reference handed out here survives later additions and ends
// with Clear or the list itself. Duplicate names are accepted, and a lookup scans from the front,
// so the first match wins.
TParam& TParams::CreateParam(TFieldType ADataType, std::string AName, TParamType AParamType) {
  FItems.push_back(std::make_unique<TParam>(std::move(AName), ADataType, AParamType));
  return *FItems.back();
}

TParam& TParams::Items(int AIndex) {
  // Comes before the cast, which would turn -1 into a huge index.
  if (AIndex < 0 || AIndex >= Count())
    throw EDatabaseError("Índice de parâmetro da consulta fora do intervalo: " + std::to_string(AIndex));
  return *FItems[static_cast<std::size_t>(AIndex)];
}

const TParam& TParams::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw EDatabaseError("Índice de parâmetro da consulta fora do intervalo: " + std::to_string(AIndex));
  return *FItems[static_cast<std::size_t>(AIndex)];
}

TParam* TParams::FindParam(std::string_view AName) {
  for (auto& P : FItems)
    if (SameText(P->Name(), AName)) return P.get();
  return nullptr;
}

const TParam* TParams::FindParam(std::string_view AName) const {
  for (const auto& P : FItems)
    if (SameText(P->Name(), AName)) return P.get();
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view AName) {
  if (TParam* P = FindParam(AName)) return *P;
  throw ENotFound("Parâmetro da consulta não encontrado: " + std::string(AName));
}
