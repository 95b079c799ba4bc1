// The signature: OpenSSL makes the CMS, qpdf reads the document's structure, and the update that
// carries the signature is written here. An incremental update leaves every printed byte where it
// was: the cost is one read of the file for its digest and a few kB appended, not a rewrite.
#include "ficha/print/Signature.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "host/pdf/Metadata.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace {

// Signs a finished PDF by appending an incremental update to it. TSigner's constructor opens a
// PKCS#12 file and refuses a certificate that cannot sign now; SignFile then builds the new and
// changed objects as text, hashes the file plus that text, has TImpl::Cms sign the digest and
// writes the result into space reserved for it. That space is measured beforehand with a trial
// signature, because every offset in the update depends on it. OpenSSL and qpdf objects are held
// by owners with scope, so an exception at any step releases them.
template <typename T, void (*Free)(T*)>
struct TFree {
  void operator()(T* P) const { Free(P); }
};
using TX509 = std::unique_ptr<X509, TFree<X509, X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
using TCms = std::unique_ptr<CMS_ContentInfo, TFree<CMS_ContentInfo, CMS_ContentInfo_free>>;
using TMdCtx = std::unique_ptr<EVP_MD_CTX, TFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
// Frees the certificates together with the stack; freeing the stack alone would leave them
// allocated. The wrapper gives the call the one-argument form that TFree takes.
void FreeChain(STACK_OF(X509) * S) { sk_X509_pop_free(S, X509_free); }
using TChain = std::unique_ptr<STACK_OF(X509), TFree<STACK_OF(X509), FreeChain>>;
void FreePkcs12(PKCS12* P) { PKCS12_free(P); }

// Takes the newest error and empties the queue, so a later failure cannot report a reason left
// over from this one.
std::string OpenSslReason() {
  const unsigned long E = ERR_peek_last_error();
  ERR_clear_error();
  if (E == 0) return "erro desconhecido";
  char Text[256];
  ERR_error_string_n(E, Text, sizeof Text);
  return Text;
}

std::string ReadAll(const std::string& APath) {
  std::ifstream In(PathFromUtf8(APath), std::ios::binary);
  if (!In) throw EInOutError("Não foi possível ler \"" + APath + "\": " + SystemReason(errno));
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// The subject's first common name as UTF-8, or an empty string when there is none or it cannot be
// converted. The constructor then names the certificate by its path in messages.
std::string CommonName(X509* ACert) {
  X509_NAME* N = X509_get_subject_name(ACert);
  const int I = X509_NAME_get_index_by_NID(N, NID_commonName, -1);
  if (I < 0) return "";
  // OpenSSL allocates this buffer whatever the string type in the certificate, so it is copied by
  // length and released with OPENSSL_free.
  unsigned char* Utf8 = nullptr;
  const int Len = ASN1_STRING_to_UTF8(&Utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(N, I)));
  if (Len < 0) return "";
  std::string R(reinterpret_cast<char*>(Utf8), static_cast<std::size_t>(Len));
  OPENSSL_free(Utf8);
  return R;
}

// The claimed signing time, in the signature dictionary: a baseline signature keeps it there and
// not among the signed attributes.
std::string PdfDate(std::time_t ANow) {
  const std::tm Local = LocalTime(ANow);
  char Text[32];
  std::strftime(Text, sizeof Text, "D:%Y%m%d%H%M%S", &Local);
  // Minutes east of UTC. The sign is printed on its own and the parts from the absolute value:
  // -12600 s gives -210 and "-03'30'", while an offset of -30 minutes would lose its sign in the
  // division by 60.
  const long Offset = Local.tm_gmtoff / 60;
  char Zone[48];
  std::snprintf(Zone, sizeof Zone, "%c%02ld'%02ld'", Offset < 0 ? '-' : '+', std::labs(Offset) / 60,
                std::labs(Offset) % 60);
  return std::string(Text) + Zone;
}

// Text for the stamp's standard font (WinAnsi): Latin-1 as it is, anything beyond it as "?".
std::string WinAnsi(const std::string& AUtf8) {
  std::string R;
  for (std::size_t I = 0; I < AUtf8.size();) {
    const unsigned char C = static_cast<unsigned char>(AUtf8[I]);
    // Continuation bytes that follow this lead byte. The mask below keeps the lead's payload bits:
    // "ã" is C3 A3, so More is 1, Cp starts at 3 and becomes (3 << 6) | 0x23 = 0xE3, which fits in
    // one byte. An en dash, U+2013, becomes "?".
    const int More = C >= 0xF0 ? 3 : C >= 0xE0 ? 2 : C >= 0xC0 ? 1 : 0;
    unsigned Cp = C & (More == 0 ? 0x7F : 0x3F >> More);
    // The second condition stops at the end of the text when the last sequence is cut short.
    for (int K = 1; K <= More && I + K < AUtf8.size(); ++K) Cp = (Cp << 6) | (AUtf8[I + K] & 0x3F);
    I += 1 + More;
    const char Ch = Cp < 0x100 ? static_cast<char>(Cp) : '?';
    // The result is placed between parentheses in a content stream, where these three characters
    // would end or alter the string unless escaped.
    if (Ch == '(' || Ch == ')' || Ch == '\\') R += '\\';
    R += Ch;
  }
  return R;
}

// The pages that end a record: the page before each bookmark's after the first, and the last.
std::vector<std::size_t> RecordEnds(QPDF& APdf, const std::vector<QPDFPageObjectHelper>& APages) {
  // Maps each page's object number to its zero-based position, since a bookmark refers to the page
  // object and not to a number.
  std::map<QPDFObjGen, std::size_t> Index;
  for (std::size_t I = 0; I < APages.size(); ++I) Index[APages[I].getObjectHandle().getObjGen()] = I;
  std::vector<std::size_t> Ends;
  QPDFOutlineDocumentHelper Outlines(APdf);
  for (QPDFOutlineObjectHelper& O : Outlines.getTopLevelOutlines()) {
    const auto It = Index.find(O.getDestPage().getObjGen());
    // Skips a bookmark on the first page, one whose target is not among the pages, and one that
    // does not move forward, so Ends stays strictly increasing. Bookmarks on pages 0, 3, 3 and 5
    // of an 8-page document give 2 and 4, then 7 from the line after the loop.
    if (It != Index.end() && It->second > 0 && (Ends.empty() || It->second - 1 > Ends.back()))
      Ends.push_back(It->second - 1);
  }
  // Needs at least one page, which SignFile checks first. Entries from bookmarks reach at most the
  // page before the last, so this one is never a duplicate; without bookmarks it is the only one.
  Ends.push_back(APages.size() - 1);
  return Ends;
}

// The DER of the signed attributes as they are signed: a SET OF, its members in the order of their
// encodings (what DER asks for, and how the CMS will carry them).
std::string SignedAttributesDer(CMS_SignerInfo* ASigner) {
  std::vector<std::string> Members;
  for (int I = 0; I < CMS_signed_get_attr_count(ASigner); ++I) {
    X509_ATTRIBUTE* A = CMS_signed_get_attr(ASigner, I);
    unsigned char* Der = nullptr;
    const int Len = i2d_X509_ATTRIBUTE(A, &Der);
    if (Len < 0) throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    Members.emplace_back(reinterpret_cast<char*>(Der), static_cast<std::size_t>(Len));
    OPENSSL_free(Der);
  }
  // std::string compares its characters as unsigned bytes, which is the order DER wants. Another
  // order would give a digest that does not match the attributes as a verifier re-encodes them.
  std::sort(Members.begin(), Members.end());
  std::string Body;
  for (const std::string& M : Members) Body += M;
  // The SET tag. The CMS carries these attributes under a context tag instead, but the signature
  // is computed over the SET form.
  std::string Der(1, '\x31');
  const std::size_t N = Body.size();
  if (N < 0x80) {
    Der += static_cast<char>(N);
  } else {
    // Long form of the length: a byte with the high bit set and the count of length bytes, then
    // the length with its highest byte first. 300 bytes is 0x012C and is written 82 01 2C.
    std::string Len;
    for (std::size_t V = N; V > 0; V >>= 8) Len.insert(Len.begin(), static_cast<char>(V & 0xFF));
    Der += static_cast<char>(0x80 | Len.size());
    Der += Len;
  }
  return Der + Body;
}

// Where the last cross-reference section starts, and whether it is a table (an update then appends
// one more table) rather than a stream.
bool ClassicCrossReference(const std::string& APath, long long& AStart) {
  std::ifstream In(PathFromUtf8(APath), std::ios::binary);
  In.seekg(0, std::ios::end);
  const long long Size = In.tellg();
  const long long From = std::max(0LL, Size - 1024);
  In.seekg(From);
  std::string Tail(static_cast<std::size_t>(Size - From), '\0');
  In.read(Tail.data(), static_cast<std::streamsize>(Tail.size()));
  // The last occurrence belongs to the newest update of the file. The number starts after the nine
  // letters of the keyword, and atoll skips the line break between them.
  const auto At = Tail.rfind("startxref");
  if (At == std::string::npos) return false;
  AStart = std::atoll(Tail.c_str() + At + 9);
  In.clear();
  In.seekg(AStart);
  char Word[4] = {};
  In.read(Word, 4);
  // A table starts with this word, a stream with an object header such as "12 0 obj". Word has no
  // terminator, hence the explicit length. AStart is of use to the caller only when this is true.
  return std::string(Word, 4) == "xref";
}

}  // namespace

// What a signer keeps between files. The constructor fills it and Cms only reads it, so one signer
// can sign many documents, and each can call Cms twice: once to measure and once to sign.
struct TSigner::TImpl {
  TX509 Cert;
  TKey Key;
  // Null when the PKCS#12 file carries no further certificates; Cms tests for that before walking
  // it.
  TChain Chain;
  std::string Name;

  // The CMS for a digest of the signed bytes: the signed attributes are the content type, the
  // digest and the signing certificate (v2), and the signature is made over them here.
  std::string Cms(const unsigned char* ADigest, unsigned ADigestLen) const {
    // Starts with no signer and no content: the document's bytes are never handed to OpenSSL here,
    // only their digest, added below as an attribute.
    TCms C(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_DETACHED | CMS_PARTIAL | CMS_BINARY));
    if (!C) throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    // The signer info belongs to C and is not freed separately. CMS_PARTIAL keeps OpenSSL from
    // signing at this point, when attributes are still missing, and CMS_CADES adds the
    // signing-certificate attribute.
    CMS_SignerInfo* Si = CMS_add1_signer(C.get(), Cert.get(), Key.get(), EVP_sha256(),
                                         CMS_PARTIAL | CMS_BINARY | CMS_NOSMIMECAP | CMS_CADES);
    if (Si == nullptr) throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    for (int I = 0; Chain && I < sk_X509_num(Chain.get()); ++I)
      if (!CMS_add1_cert(C.get(), sk_X509_value(Chain.get(), I)))
        throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    // With length -1 the data is taken as an ASN.1 object rather than as raw bytes; the digest
    // passes its real length.
    if (!CMS_signed_add1_attr_by_NID(Si, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data), -1) ||
        !CMS_signed_add1_attr_by_NID(Si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, ADigest,
                                     static_cast<int>(ADigestLen)))
      throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    // Every attribute must be in place by now, since the signature covers this encoding. Signing
    // here by hand also keeps out the signing-time attribute that OpenSSL's own signing step would
    // add.
    const std::string Attributes = SignedAttributesDer(Si);
    TMdCtx Ctx(EVP_MD_CTX_new());
    std::size_t Len = 0;
    // The first EVP_DigestSign call has no output buffer and only reports the greatest length the
    // signature can have.
    if (!Ctx || EVP_DigestSignInit(Ctx.get(), nullptr, EVP_sha256(), nullptr, Key.get()) <= 0 ||
        EVP_DigestSign(Ctx.get(), nullptr, &Len, reinterpret_cast<const unsigned char*>(Attributes.data()),
                       Attributes.size()) <= 0)
      throw Exception("Não foi possível assinar: " + OpenSslReason());
    std::vector<unsigned char> Signature(Len);
    if (EVP_DigestSign(Ctx.get(), Signature.data(), &Len, reinterpret_cast<const unsigned char*>(Attributes.data()),
                       Attributes.size()) <= 0)
      throw Exception("Não foi possível assinar: " + OpenSslReason());
    // Len now holds the length really produced, which for ECDSA may be shorter than the buffer, so
    // it is used instead of Signature.size().
    if (!ASN1_STRING_set(CMS_SignerInfo_get0_signature(Si), Signature.data(), static_cast<int>(Len)))
      throw Exception("Não foi possível assinar: " + OpenSslReason());
    unsigned char* Der = nullptr;
    const int DerLen = i2d_CMS_ContentInfo(C.get(), &Der);
    if (DerLen <= 0) throw Exception("Não foi possível montar a assinatura: " + OpenSslReason());
    std::string R(reinterpret_cast<char*>(Der), static_cast<std::size_t>(DerLen));
    OPENSSL_free(Der);
    return R;
  }
};

// Loads and checks the certificate before any document is touched. Each check has its own message,
// and an exception from any of them frees what F already holds.
TSigner::TSigner(const std::string& APkcs12, const std::string& APassword) : F(std::make_unique<TImpl>()) {
  // Certificates exported by older tools protect the key with ciphers that OpenSSL keeps apart.
  static const bool Providers = [] {
    // Loading a provider explicitly turns off the automatic loading of the default one, so both
    // are asked for. The static makes this happen once per process.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    // The legacy provider may not be installed; its load error must not surface later as the
    // reason of another failure.
    ERR_clear_error();
    return true;
  }();
  (void)Providers;
  const std::string Bytes = ReadAll(APkcs12);
  // d2i_PKCS12 advances the pointer it is given, so it gets one of its own, and Bytes must outlive
  // the call.
  const unsigned char* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  std::unique_ptr<PKCS12, TFree<PKCS12, FreePkcs12>> P12(d2i_PKCS12(nullptr, &P, static_cast<long>(Bytes.size())));
  if (!P12) throw Exception("o certificado " + APkcs12 + " não é um arquivo PKCS#12 (.p12 ou .pfx)");
  // Checked apart from the parse so that a wrong password is told from a damaged or unsupported
  // file.
  if (!PKCS12_verify_mac(P12.get(), APassword.c_str(), static_cast<int>(APassword.size())))
    throw Exception("senha incorreta para o certificado " + APkcs12);
  EVP_PKEY* Key = nullptr;
  X509* Cert = nullptr;
  STACK_OF(X509)* Chain = nullptr;
  if (!PKCS12_parse(P12.get(), APassword.c_str(), &Key, &Cert, &Chain))
    throw Exception("não foi possível abrir o certificado " + APkcs12 + ": " + OpenSslReason());
  // Ownership passes to F before the next test can throw. The raw pointers stay usable below
  // because F keeps the objects alive.
  F->Key.reset(Key);
  F->Cert.reset(Cert);
  F->Chain.reset(Chain);
  if (!F->Key || !F->Cert) throw Exception("o certificado " + APkcs12 + " não traz a chave privada e o certificado");
  F->Name = CommonName(Cert);
  const std::string Who = F->Name.empty() ? APkcs12 : "\"" + F->Name + "\" (" + APkcs12 + ")";
  // A positive result means the time lies in the future, a negative one that it has passed; hence
  // the opposite signs in the two tests.
  if (X509_cmp_current_time(X509_get0_notBefore(Cert)) > 0)
    throw Exception("o certificado " + Who + " ainda não é válido");
  if (X509_cmp_current_time(X509_get0_notAfter(Cert)) < 0) throw Exception("o certificado " + Who + " está vencido");
  // No key usage at all allows every use; one that is there must allow signing.
  const std::uint32_t Usage = X509_get_key_usage(Cert);
  if (Usage != UINT32_MAX && (Usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0)
    throw Exception("o certificado " + Who + " não permite assinar (uso da chave)");
  if (X509_check_private_key(Cert, Key) != 1) throw Exception("a chave privada não corresponde ao certificado " + Who);
}

// Defined here, where TImpl is complete, because the unique_ptr needs its full type to delete it.
TSigner::~TSigner() = default;

const std::string& TSigner::SignerName() const { return F->Name; }

// The order is fixed: ensure a classic table, lay out the whole update in memory with
// placeholders, write the byte range, hash, sign, fill in the signature, append. Nothing after the
// optional rewrite changes the file until the final append, so an earlier failure leaves its
// content alone.
void TSigner::SignFile(const std::string& APath) const {
  long long PreviousXref = 0;
  if (!ClassicCrossReference(APath, PreviousXref)) {
    // A cross-reference stream: the file is first rewritten with a table, which an update can extend.
    const std::string Rewritten = APath + ".tabela";
    {
      // The inner scope closes the source and the rewritten file before one is renamed over the
      // other.
      QPDF In;
      In.processFile(APath.c_str());
      QPDFWriter W(In, Rewritten.c_str());
      // Without object streams qpdf writes a plain cross-reference table, which is the form needed
      // here.
      W.setObjectStreamMode(qpdf_o_disable);
      W.write();
    }
    std::string Why;
    if (!RenameFileOver(Rewritten, APath, Why)) {
      std::remove(Rewritten.c_str());
      throw EInOutError("Não foi possível gravar \"" + APath + "\": " + Why);
    }
    // Run again because the rewritten file has its table at another offset, and PreviousXref must
    // point there.
    if (!ClassicCrossReference(APath, PreviousXref)) throw Exception("PDF sem tabela de referências: " + APath);
  }
  QPDF Pdf;
  Pdf.processFile(APath.c_str());
  QPDFObjectHandle Trailer = Pdf.getTrailer();
  QPDFObjectHandle Root = Pdf.getRoot();
  std::vector<QPDFPageObjectHelper> Pages = QPDFPageDocumentHelper(Pdf).getAllPages();
  if (Pages.empty()) throw Exception("PDF sem páginas: " + APath);
  // /Size is one more than the highest object number, so numbers from it upwards are free. With
  // 120, the signature is 120, the field 121, the stamp's appearance 122, and further stamps start
  // at 123.
  const int Size = Trailer.getKey("/Size").getIntValueAsInt();
  const int SignatureId = Size, FieldId = Size + 1;
  const auto Ref = [](QPDFObjGen G) { return std::to_string(G.getObj()) + " " + std::to_string(G.getGen()) + " R"; };
  const auto Id = [](QPDFObjGen G) { return std::to_string(G.getObj()) + " " + std::to_string(G.getGen()); };
  // A copy of a dictionary with one key given a new value, written out as PDF.
  const auto WithKey = [](QPDFObjectHandle ADict, const std::string& AKey, const std::string& AValue) {
    // The copy is a direct object, so unparse writes its content and not just a reference, and the
    // document in memory stays as read. Removing the key first avoids having it twice; the last
    // ">>" is the outer dictionary's end, where the new key goes in.
    QPDFObjectHandle Copy = ADict.shallowCopy();
    Copy.removeKey(AKey);
    std::string Text = Copy.unparse();
    Text.erase(Text.rfind(">>"));
    return Text + AKey + " " + AValue + " >>";
  };
  // An array of the dictionary's key, with one more reference at its end.
  const auto Plus = [](QPDFObjectHandle AArray, const std::string& ARef) {
    std::string Text = "[ ";
    // A missing or null value is not an array and simply gives a new one holding the single
    // reference.
    if (AArray.isArray())
      for (int I = 0; I < AArray.getArrayNItems(); ++I) Text += AArray.getArrayItem(I).unparse() + " ";
    return Text + ARef + " ]";
  };
  QPDFObjectHandle Form = Root.getKey("/AcroForm");
  const std::string Fields = Plus(Form.isDictionary() ? Form.getKey("/Fields") : QPDFObjectHandle::newNull(),
                                  std::to_string(FieldId) + " 0 R");

  // The CMS's size is known before the digest: reserve it, with room for a signature a few bytes
  // longer (ECDSA's vary).
  const unsigned char Dummy[32] = {};
  // A trial signature over 32 bytes, the size of a SHA-256 digest, has the structure of the real
  // one. Each reserved byte takes two hexadecimal digits in /Contents.
  const std::size_t Reserved = F->Cms(Dummy, sizeof Dummy).size() + 64;
  // Has the same width as the Range text that replaces it, 36 characters, so the replacement moves
  // no offset already recorded.
  const std::string Placeholder = "[0 0000000000 0000000000 0000000000]";
  const std::time_t Now = std::time(nullptr);
  struct TObject {
    std::string Ref, Body;
  };
  // The signature object must stay first: the later searches for the placeholder and for
  // "/Contents <" take the first match, and stamps have a /Contents too. The empty second entry is
  // the field, filled by whichever branch runs below. The catalog keeps its own number, so the
  // update replaces it.
  std::vector<TObject> Objects = {
      {std::to_string(SignatureId) + " 0",
       "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /Name " + PdfTextString(F->Name) +
           " /M (" + PdfDate(Now) + ") /ByteRange " + Placeholder + " /Contents <" + std::string(2 * Reserved, '0') +
           "> >>"},
      {},
      {Id(Root.getObjGen()), WithKey(Root, "/AcroForm", "<< /Fields " + Fields + " /SigFlags 3 >>")},
  };
  if (!FVisible) {
    // One widget with no area on the first page: the field a reader lists, nothing drawn.
    QPDFObjectHandle Page = Pages.front().getObjectHandle();
    Objects[1] = {std::to_string(FieldId) + " 0",
                  "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Assinatura) /F 132 "
                  "/Rect [ 0 0 0 0 ] /P " +
                      Ref(Page.getObjGen()) + " /V " + std::to_string(SignatureId) + " 0 R >>"};
    // The page is written again under its own number with the widget added to its annotations;
    // readers take the newest definition.
    Objects.push_back({Id(Page.getObjGen()),
                       WithKey(Page, "/Annots", Plus(Page.getKey("/Annots"), std::to_string(FieldId) + " 0 R"))});
  } else {
    // One field whose widgets show the same stamp on each record's last sheet, in the bottom margin.
    const int Appearance = Size + 2;
    const std::tm Local = LocalTime(Now);
    char When[32];
    std::strftime(When, sizeof When, "%d/%m/%Y %H:%M", &Local);
    // The frame is inset by half its line width, so its stroke fills the 240 by 17 box exactly:
    // 0.25 + 239.5 + 0.25 = 240.
    const std::string Content = "q 0.4 G 0.5 w 0.25 0.25 239.5 16.5 re S Q BT /F1 6 Tf 0 g 4 10 Td (" +
                                WinAnsi("Assinado digitalmente por " + F->Name) + ") Tj 0 -7 Td (" +
                                WinAnsi(std::string("em ") + When + " - certificado digital da empresa") + ") Tj ET";
    Objects.push_back({std::to_string(Appearance) + " 0",
                       "<< /Type /XObject /Subtype /Form /BBox [ 0 0 240 17 ] /Resources << /Font << /F1 << /Type "
                       "/Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >> /Length " +
                           std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"});
    // The signature's own widget shows the stamp on the last record's last sheet; the other records'
    // last sheets carry the same appearance as stamp annotations, inside the signed bytes too.
    const std::vector<std::size_t> Ends = RecordEnds(Pdf, Pages);
    int Next = Size + 3;
    for (const std::size_t End : Ends) {
      QPDFObjectHandle Page = Pages[End].getObjectHandle();
      const QPDFObjectHandle::Rectangle Box = Pages[End].getMediaBox().getArrayAsRectangle();
      // Centres the stamp 3 points above the bottom edge. On a page 842 wide starting at 0, X is
      // 421 - 120 = 301 and the rectangle runs from 301 to 541, the same size as the appearance's
      // box, so nothing is scaled.
      const double X = (Box.llx + Box.urx) / 2 - 120, Y = Box.lly + 3;
      char Rect[96];
      std::snprintf(Rect, sizeof Rect, "[ %.2f %.2f %.2f %.2f ]", X, Y, X + 240, Y + 17);
      const std::string Common = std::string(" /F 4 /Rect ") + Rect + " /P " + Ref(Page.getObjGen()) + " /AP << /N " +
                                 std::to_string(Appearance) + " 0 R >>";
      std::string Annotation;
      // True exactly once, as Ends has no duplicates, and so the field's slot is filled once.
      if (End == Ends.back()) {
        Annotation = std::to_string(FieldId) + " 0";
        Objects[1] = {Annotation, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Assinatura) /V " +
                                      std::to_string(SignatureId) + " 0 R" + Common + " >>"};
      } else {
        Annotation = std::to_string(Next++) + " 0";
        Objects.push_back({Annotation, "<< /Type /Annot /Subtype /Stamp /Contents " +
                                           PdfTextString("Assinado digitalmente por " + F->Name) + Common + " >>"});
      }
      // Each page occurs once in Ends and is therefore rewritten once. A second version of the
      // same page would be built from the original and drop the first one's annotation.
      Objects.push_back(
          {Id(Page.getObjGen()), WithKey(Page, "/Annots", Plus(Page.getKey("/Annots"), Annotation + " R"))});
    }
  }
  int NewSize = Size;
  // atoi stops at the space after the object number. Rewritten objects lie below Size and change
  // nothing; in the example with two records, the one extra stamp is 123 and NewSize becomes 124.
  for (const TObject& O : Objects) NewSize = std::max(NewSize, std::atoi(O.Ref.c_str()) + 1);

  std::error_code Error;
  const long long Before = static_cast<long long>(std::filesystem::file_size(PathFromUtf8(APath), Error));
  if (Error) throw EInOutError("Não foi possível ler \"" + APath + "\": " + Error.message());
  // Separates the update from a last line that may have no line break. Offsets count from the
  // start of the file, so the first object is at Before + 1.
  std::string Update = "\n";
  std::vector<long long> Offsets;
  for (const TObject& O : Objects) {
    Offsets.push_back(Before + static_cast<long long>(Update.size()));
    Update += O.Ref + " obj\n" + O.Body + "\nendobj\n";
  }
  const long long XrefAt = Before + static_cast<long long>(Update.size());
  Update += "xref\n0 1\n0000000000 65535 f \n";
  for (std::size_t I = 0; I < Objects.size(); ++I) {
    char Entry[64];
    const std::string Id = Objects[I].Ref.substr(0, Objects[I].Ref.find(' '));
    const int Gen = std::atoi(Objects[I].Ref.c_str() + Objects[I].Ref.find(' ') + 1);
    // A subsection of one entry per object, since their numbers are not consecutive. The entry
    // line must be exactly 20 bytes, which the padded numbers and the space before the line break
    // give.
    std::snprintf(Entry, sizeof Entry, "%s 1\n%010lld %05d n \n", Id.c_str(), Offsets[I], Gen);
    Update += Entry;
  }
  Update += "trailer\n<< /Size " + std::to_string(NewSize) + " /Root " + Ref(Root.getObjGen());
  if (Trailer.hasKey("/Info")) Update += " /Info " + Trailer.getKey("/Info").unparse();
  if (Trailer.hasKey("/ID")) Update += " /ID " + Trailer.getKey("/ID").unparse();
  // /Prev chains to the earlier table, where readers find the objects this update does not
  // mention.
  Update += " /Prev " + std::to_string(PreviousXref) + " >>\nstartxref\n" + std::to_string(XrefAt) + "\n%%EOF\n";

  // The signed bytes: all of the file but the hexadecimal text of /Contents.
  const std::size_t ContentsAt = Update.find("/Contents <") + std::string("/Contents ").size();
  const std::size_t ContentsEnd = Update.find('>', ContentsAt) + 1;
  const long long A = Before + static_cast<long long>(ContentsAt), B = Before + static_cast<long long>(ContentsEnd);
  const long long Total = Before + static_cast<long long>(Update.size());
  char Range[64];
  std::snprintf(Range, sizeof Range, "[0 %010lld %010lld %010lld]", A, B, Total - B);
  // Must come before the hashing, because the range itself lies within the signed bytes.
  Update.replace(Update.find(Placeholder), Placeholder.size(), Range);

  TMdCtx Md(EVP_MD_CTX_new());
  if (!Md || EVP_DigestInit_ex(Md.get(), EVP_sha256(), nullptr) <= 0)
    throw Exception("Não foi possível assinar: " + OpenSslReason());
  {
    std::ifstream In(PathFromUtf8(APath), std::ios::binary);
    if (!In) throw EInOutError("Não foi possível ler \"" + APath + "\": " + SystemReason(errno));
    std::vector<char> Buffer(1 << 20);
    long long Read = 0;
    while (In && Read < Before) {
      // Reads no further than the size measured earlier, in pieces of up to 1 MiB, so memory use
      // does not grow with the document.
      In.read(Buffer.data(), static_cast<std::streamsize>(std::min<long long>(Before - Read, Buffer.size())));
      EVP_DigestUpdate(Md.get(), Buffer.data(), static_cast<std::size_t>(In.gcount()));
      Read += In.gcount();
    }
    // A file that yields fewer bytes than measured would make every offset and the digest wrong,
    // so signing stops.
    if (Read != Before) throw EInOutError("Não foi possível ler \"" + APath + "\": " + SystemReason(EIO));
  }
  EVP_DigestUpdate(Md.get(), Update.data(), ContentsAt);
  EVP_DigestUpdate(Md.get(), Update.data() + ContentsEnd, Update.size() - ContentsEnd);
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned DigestLen = 0;
  EVP_DigestFinal_ex(Md.get(), Digest, &DigestLen);
  const std::string Cms = F->Cms(Digest, DigestLen);
  // Writing past the reservation would overwrite the closing bracket and the signed text after it.
  if (Cms.size() > Reserved) throw Exception("a assinatura não coube no espaço reservado");
  static const char Hex[] = "0123456789abcdef";
  for (std::size_t I = 0; I < Cms.size(); ++I) {
    // The 1 skips the "<". Digits beyond the signature remain "0"; the DER header states its own
    // length, so the padding is not read as part of it.
    Update[ContentsAt + 1 + 2 * I] = Hex[static_cast<unsigned char>(Cms[I]) >> 4];
    Update[ContentsAt + 2 + 2 * I] = Hex[static_cast<unsigned char>(Cms[I]) & 15];
  }

  // Append mode leaves the existing bytes in place, as the digest and the offsets require.
  std::ofstream Out(PathFromUtf8(APath), std::ios::binary | std::ios::app);
  Out.write(Update.data(), static_cast<std::streamsize>(Update.size()));
  // Flushed before the test so that a failure of the buffered write, such as a full disk, is seen
  // here.
  Out.flush();
  if (!Out) throw EInOutError("Falha ao gravar \"" + APath + "\": " + SystemReason(errno ? errno : EIO));
}

// A file, when given, wins over the environment variable. Only its first line counts, so a final
// line break is not part of the password, and an empty line gives an empty password.
std::string CertificatePassword(const std::string& AFile, const char* AVariable) {
  if (!AFile.empty()) {
    std::ifstream In(PathFromUtf8(AFile), std::ios::binary);
    if (!In) throw EInOutError("Não foi possível ler o arquivo da senha \"" + AFile + "\": " + SystemReason(errno));
    std::string Line;
    std::getline(In, Line);
    // The file is read in binary, so a line ending of CR LF would otherwise leave the CR in the
    // password.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    return Line;
  }
  const char* Value = std::getenv(AVariable);
  // Only an unset variable is refused; one set to nothing passes as an empty password.
  if (Value == nullptr)
    throw Exception(std::string("a senha do certificado vem da variável de ambiente ") + AVariable +
                    " ou de um arquivo (--senha-arquivo); nenhuma foi dada");
  return Value;
}
