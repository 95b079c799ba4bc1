// The joins read their parts as they write: a run of many thousand pages is never held whole.
#include "JuntarPdf.h"
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include "host/rtl/SysUtils.h"

using nlohmann::json;

int JuntarPdf(const std::vector<std::string>& APartes, const std::string& ASaida) {
  try {
    QPDF Saida;
    Saida.emptyPDF();
    QPDFPageDocumentHelper Paginas(Saida);
    // The parts stay open until the output is written: copied pages point at their streams.
    std::vector<std::unique_ptr<QPDF>> Partes;
    int Total = 0;
    for (const std::string& Caminho : APartes) {
      auto Parte = std::make_unique<QPDF>();
      Parte->processFile(Caminho.c_str());
      // One copy per part of what its pages share (fonts, images): the copies are made through
      // the same part, which maps each of its objects once.
      for (QPDFPageObjectHelper& Pagina : QPDFPageDocumentHelper(*Parte).getAllPages()) {
        Paginas.addPage(Pagina, false);
        ++Total;
      }
      if (Partes.empty()) {
        QPDFObjectHandle Info = Parte->getTrailer().getKey("/Info");
        if (Info.isDictionary()) Saida.getTrailer().replaceKey("/Info", Saida.copyForeignObject(Info));
      }
      Partes.push_back(std::move(Parte));
    }
    QPDFWriter Escritor(Saida, ASaida.c_str());
    // The parts' streams are already compressed: copied as they are, not decoded and encoded again.
    Escritor.setDecodeLevel(qpdf_dl_none);
    Escritor.setObjectStreamMode(qpdf_o_generate);
    Escritor.write();
    return Total;
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
}

int JuntarModeloJson(const std::vector<std::string>& APartes, const std::string& ASaida) {
  std::ofstream Saida(ASaida, std::ios::binary | std::ios::trunc);
  if (!Saida) throw Exception("não foi possível criar " + ASaida);
  Saida << "{\n \"pages\": [";
  int Numero = 0;
  json Resto;
  for (std::size_t I = 0; I < APartes.size(); ++I) {
    std::ifstream Entrada(APartes[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + APartes[I]);
    // The callback sees each page when it closes, writes it and drops it from the parsed tree.
    bool EmPaginas = false;
    auto AoLer = [&](int ANivel, json::parse_event_t AEvento, json& AValor) {
      if (ANivel == 1 && AEvento == json::parse_event_t::key) EmPaginas = AValor == "pages";
      if (EmPaginas && ANivel == 2 && AEvento == json::parse_event_t::object_end) {
        AValor["number"] = ++Numero;
        Saida << (Numero == 1 ? "\n  " : ",\n  ") << AValor.dump();
        return false;
      }
      return true;
    };
    json Parte;
    try {
      Parte = json::parse(Entrada, AoLer);
    } catch (const json::exception& E) {
      throw Exception("modelo de páginas inválido em " + APartes[I] + ": " + E.what());
    }
    if (I == 0 && Parte.is_object()) {
      Parte.erase("pages");
      Resto = std::move(Parte);
    }
  }
  Saida << "\n ]";
  for (const auto& [Chave, Valor] : Resto.items()) Saida << ",\n " << json(Chave).dump() << ": " << Valor.dump();
  Saida << "\n}\n";
  if (!Saida.flush()) throw Exception("não foi possível gravar " + ASaida);
  return Numero;
}

void JuntarTrace(const std::vector<std::string>& APartes, const std::vector<int>& AAntes, int ATotal,
                 const std::string& ASaida) {
  std::ofstream Saida(ASaida, std::ios::binary | std::ios::trunc);
  if (!Saida) throw Exception("não foi possível criar o arquivo de rastro " + ASaida);
  for (std::size_t I = 0; I < APartes.size(); ++I) {
    std::ifstream Entrada(APartes[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + APartes[I]);
    for (std::string Linha; std::getline(Entrada, Linha);) {
      // Only progress events change; every other line passes byte for byte.
      if (Linha.find("\"progress\"") != std::string::npos) {
        json Evento = json::parse(Linha, nullptr, false);
        if (!Evento.is_discarded() && Evento.value("ev", "") == "progress") {
          Evento["done"] = Evento.value("done", 0) + AAntes[I];
          Evento["total"] = ATotal;
          Linha = Evento.dump();
        }
      }
      Saida << Linha << '\n';
    }
  }
  if (!Saida.flush()) throw Exception("não foi possível gravar o arquivo de rastro " + ASaida);
}
