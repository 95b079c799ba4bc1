// The plug-in's two exports, looked up by name in the library loaded at run time.
#include "ficha/print/Plugin.h"
#include <filesystem>
#include <memory>
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// A bare name is also looked for where the program keeps its plug-ins (beside it in a build tree
// and on Windows, its plug-in folder when installed), with or without the library's extension, so
// an installed plug-in is named as its author calls it. A path with a folder is taken as given.
std::string Locate(const std::string& AName) {
  const fs::path Given = PathFromUtf8(AName);
  if (Given.has_parent_path() || Given.empty()) return AName;
  // The loader would search the system's library path, not the current folder, for a bare name.
  if (fs::exists(Given)) return Utf8FromPath(fs::absolute(Given));
  const fs::path Exe = ExecutableFile();
  if (Exe.empty()) return AName;
  const fs::path Folder = (Exe.parent_path() / FICHA_REL_PLUGINDIR).lexically_normal();
  const std::string Extension = TDynamicLibrary::Extension();
  for (const fs::path& Dir : {Exe.parent_path(), Folder})
    for (const fs::path& File : {Given, PathFromUtf8(AName + Extension)})
      if (fs::exists(Dir / File)) return Utf8FromPath(Dir / File);
  throw Exception("plug-in " + AName + " não encontrado: nem na pasta atual nem na pasta de plug-ins " +
                  Utf8FromPath(Folder));
}

std::unique_ptr<TDynamicLibrary> Load(const std::string& APath) {
  try {
    return std::make_unique<TDynamicLibrary>(APath);
  } catch (const Exception& E) {
    throw Exception("não foi possível carregar o plug-in " + APath + ": " + E.Message());
  }
}

}  // namespace

TPlugin::TPlugin(const std::string& APath) : FLibrary(Load(Locate(APath))) {
  FPrint = reinterpret_cast<TPrint>(FLibrary->Symbol("Imprimir"));
  FClassDll = reinterpret_cast<TClassDll>(FLibrary->Symbol("ClassDll"));
  if (FPrint == nullptr || FClassDll == nullptr)
    throw Exception("o arquivo " + APath + " não é um plug-in de relatório (faltam as funções Imprimir e ClassDll)");
}

TPlugin::~TPlugin() = default;

std::string TPlugin::Version() const {
  TnrwBaseDllClass* Class = FClassDll();
  if (Class == nullptr) throw Exception("o plug-in não informou sua classe de relatório");
  TnrwReport Report;
  std::unique_ptr<TnrwBaseDll> Instance(Class->Create(&Report));
  return Instance->Versao();
}
