// PDF output: a page sink drawing on cairo's PDF surface with Pango, each page emitted as soon as
// it is finished. The document goes through a TOutputFile: a temporary file that takes its real
// name only on Commit (or straight to a FIFO, a device or standard output), so a failed or
// interrupted run never leaves a file that looks complete.
#pragma once
#include <memory>
#include <string>
#include "../report/PageEngine.h"

class TOutputFile;

class NHOST_API TPdfWriter : public TPageSink {
 public:
  // Exception naming the file and the reason when the temporary file cannot be created.
  TPdfWriter(const std::string& APath, const std::string& ATitle, const std::string& AAuthor);
  // Without Commit the temporary file is removed.
  ~TPdfWriter() override;
  TPdfWriter(const TPdfWriter&) = delete;
  TPdfWriter& operator=(const TPdfWriter&) = delete;

  // Completes the document and renames it into place; Exception naming the cause when cairo or a
  // write fails (the temporary file is removed then).
  void Commit();

  // The author the document names whatever companies it prints (empty: the companies, else the
  // author given to the constructor).
  void SetAuthor(const std::string& AAuthor);
  // Record ARecord (counted from 1, as PageRecord counts) opened: its bookmark, ATitle, goes to its
  // first sheet, and ACompany is one of the companies the document names.
  void RecordOpened(int ARecord, const std::string& ATitle, const std::string& ACompany);
  // A part of a document printed in several processes: the texts of AObject (the page's number in
  // the whole document, which the part cannot know) are left for the join to draw, with pieces of
  // text the part draws once for it (MergePdf.cpp reads them); no XMP packet of its own.
  void PrintAsPart(const std::string& AObject);
  // Drops the document (idempotent).
  void Abort();
  // Where the bytes go until Commit: the temporary file, or the target when written directly.
  const std::string& TemporaryPath() const;
  int PagesWritten() const { return FPages; }

  void BeginPage(int ANumber, double AWidth, double AHeight) override;
  void BeginBand(const char* AKind, int ASection, double AY, double AHeight) override;
  void Text(const std::string& AObject, const TTextRequest& ARequest, const std::vector<TFittedLine>& ALines) override;
  void TakeText(const std::string& AObject, const TTextRequest& ARequest, std::vector<TFittedLine>&& ALines) override;
  void Line(double AX1, double AY1, double AX2, double AY2, double AWidth) override;
  void Box(double AX, double AY, double AW, double AH, double AWidth, double AFill) override;
  void EndPage() override;
  void PageRecord(int ARecord, int ASheet, int ASheets) override;
  TTextFitter& Fitter() override;

 private:
  // The XMP packet, added to what cairo wrote as an update of its own; false when cairo's catalog or
  // trailer was not seen.
  bool AppendMetadata(const std::string& AXmp);
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::unique_ptr<TOutputFile> FOut;
  std::string FPath;
  int FPages = 0;
  bool FDone = false;
};
