#pragma once
// A CUPS server of the test's own: cupsd in the foreground with every file under a fresh
// temporary folder, reached over a domain socket there, file printers allowed. CUPS_SERVER
// points every CUPS client (our printer job included) at it while it runs. Each printer
// added prints into a file of the folder, where a test reads what reached it.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class PrivateCups {
 public:
  // Starts the server and waits until it answers; a failure is reported to the running test.
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool running() const { return running_; }

  // A PDF printer named `name` whose output lands in the returned file.
  std::filesystem::path add_pdf_printer(const std::string& name);

  // The document a job was given, as the server keeps it in its spool after the job (a label
  // PDF at the label's own size, before the printer's filters put it on the printer's paper).
  std::filesystem::path job_document(int job) const;

  // The file a printer's jobs have been written to, once the queue has finished them:
  // its bytes, or empty when nothing arrived before a generous bound. Asks the server that
  // CUPS_SERVER names, so that a process the server's owner started may ask too.
  static std::string printed(const std::filesystem::path& file);

 private:
  TempFolder folder_;
  std::unique_ptr<platform::ChildProcess> cupsd_;
  std::unique_ptr<ScopedEnv> server_env_;
  bool running_ = false;
};

}  // namespace brovik::testing
