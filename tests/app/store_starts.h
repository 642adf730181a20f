#pragma once
// The progress store started as at launch, again and again, on a test's own
// template and documents directory, with what each start printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/progress_store.h"
#include "platform/headless/headless.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace testing_support {

class StoreStarts : public ::testing::Test {
 protected:
  StoreStarts() { writeProgressDatabase(templatePath()); }

  std::string templatePath() const { return resources.file("data/PobbletonDb.sqlite"); }
  std::string working() const { return documents.file("PobbletonDb.sqlite"); }
  std::string marker() const { return documents.file("AppVersion"); }

  // One start of the app: a fresh platform on the same directories.
  std::unique_ptr<game::ProgressStore> start() {
    rig = std::make_unique<pf::headless::Rig>(resources.str(), documents.str());
    return game::ProgressStore::prepareAndOpen(rig->p());
  }
  // What the last start has printed so far.
  const std::vector<std::string>& lines() const { return rig->p().console.lines(); }
  bool anyLineStartsWith(const std::string& prefix) const {
    for (const auto& l : lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // The copies kept aside ("PobbletonDb.<why>-N.sqlite"), in the folder's order.
  std::vector<std::string> keptAside() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(documents.str())) {
      std::string name = e.path().filename().string();
      if (name.rfind("PobbletonDb.", 0) == 0 && name.rfind("PobbletonDb.sqlite", 0) != 0) names.push_back(name);
    }
    return names;
  }
  // Everything earlier starts left gone, the next start a first start. The
  // template's folder stays: a test's two folders are one.
  void emptyDocuments() {
    for (const auto& e : std::filesystem::directory_iterator(documents.str()))
      if (e.path().filename() != "data") std::filesystem::remove_all(e.path());
  }

  TempDir resources, documents;
  std::unique_ptr<pf::headless::Rig> rig;
};

}  // namespace testing_support
