// The joins read their parts as they write: a run of many thousand pages is never held whole.
#include "JuntarPdf.h"
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include "host/rtl/SysUtils.h"

using nlohmann::json;

struct TJuncaoPdf::TDados {
  QPDF Saida;
  std::vector<std::string> Caminhos;
  std::vector<bool> Prontas;
  std::size_t Proxima = 0;  // the first part not yet copied
  int Paginas = 0;
  bool ComInfo = false;
};

TJuncaoPdf::TJuncaoPdf(int APartes) : F(std::make_unique<TDados>()) {
  F->Saida.emptyPDF();
  F->Caminhos.resize(static_cast<std::size_t>(APartes));
  F->Prontas.resize(static_cast<std::size_t>(APartes), false);
}

TJuncaoPdf::~TJuncaoPdf() = default;

void TJuncaoPdf::Adicionar(int AIndice, const std::string& ACaminho) {
  F->Caminhos.at(static_cast<std::size_t>(AIndice)) = ACaminho;
  F->Prontas.at(static_cast<std::size_t>(AIndice)) = true;
  Avancar();
}

void TJuncaoPdf::Avancar() {
  const auto Inicio = std::chrono::steady_clock::now();
  try {
    QPDFPageDocumentHelper Paginas(F->Saida);
    while (F->Proxima < F->Prontas.size() && F->Prontas[F->Proxima]) {
      const std::string& Caminho = F->Caminhos[F->Proxima++];
      if (Caminho.empty()) continue;
      QPDF Parte;
      Parte.processFile(Caminho.c_str());
      // One copy per part of what its pages share: the copies go through the same part, which
      // maps each of its objects once.
      for (QPDFPageObjectHelper& Pagina : QPDFPageDocumentHelper(Parte).getAllPages()) {
        Paginas.addPage(Pagina, false);
        ++F->Paginas;
      }
      if (!F->ComInfo) {
        QPDFObjectHandle Info = Parte.getTrailer().getKey("/Info");
        if (Info.isDictionary()) F->Saida.getTrailer().replaceKey("/Info", F->Saida.copyForeignObject(Info));
        F->ComInfo = true;
      }
    }
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  FSegundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
}

int TJuncaoPdf::Gravar(const std::string& ASaida) {
  if (F->Proxima != F->Prontas.size()) throw Exception("junção de PDFs sem todas as partes");
  try {
    QPDFWriter Escritor(F->Saida, ASaida.c_str());
    // The parts' streams are already compressed: copied as they are, not decoded and encoded again.
    Escritor.setDecodeLevel(qpdf_dl_none);
    Escritor.setObjectStreamMode(qpdf_o_generate);
    Escritor.write();
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  return F->Paginas;
}

int JuntarPdf(const std::vector<std::string>& APartes, const std::string& ASaida) {
  TJuncaoPdf Juncao(static_cast<int>(APartes.size()));
  for (std::size_t I = 0; I < APartes.size(); ++I) Juncao.Adicionar(static_cast<int>(I), APartes[I]);
  return Juncao.Gravar(ASaida);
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
