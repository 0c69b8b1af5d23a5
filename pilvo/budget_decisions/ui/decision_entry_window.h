#pragma once
// The entry window of one kind of decision: the establishment's operations still being entered,
// their creation, change, view, deletion and printed list. The window holds the kind's W_FLAGS flag
// from its opening to its closing (the entry session owns it); each operation is edited in the
// transaction the session opens around the operation dialog.
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "platform/report/report.h"

namespace qor::pilvo::budget_decisions {

class TfrmVisuDBM : public TfrmModeleVisu {
    Q_OBJECT
  public:
    ~TfrmVisuDBM() override;

    // Opens the entry window of the kind (0 authorising-officer decisions, 1 DBMs) or brings it
    // forward. Null when the user stopped or the flag is busy (told).
    static TfrmVisuDBM* ShowCreate(int nature, TFormMode mode);

    TdmSaisieDBM& Session() { return *session_; }
    int Nature() const { return session_ ? session_->Nature() : -1; }
    // The operation dialog, replaced by tests: mode and operation in, result out.
    using Detail = std::function<int(TdmSaisieDBM&, int mode, std::int64_t operationId)>;
    void SetDetail(Detail d) { detail_ = std::move(d); }
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }

    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshData() override;

  protected:
    explicit TfrmVisuDBM(QWidget* parent = nullptr);
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* e) override;
    void adopter(std::unique_ptr<TdmSaisieDBM> session);

  private:
    std::unique_ptr<TdmSaisieDBM> session_;
    Detail detail_;
    Apercu apercu_;
    bool remplissage_ = false;
    void visuModif(int mode);
    void presenterColonnes();
    template <class T>
    static TfrmVisuDBM* ouvrir(int nature, TFormMode mode);
};

// One class per kind, so that each kind has its one window.
class TfrmVisuDBMOrdonnateur : public TfrmVisuDBM {
    Q_OBJECT
  public:
    explicit TfrmVisuDBMOrdonnateur(QWidget* parent = nullptr) : TfrmVisuDBM(parent) {}
};
class TfrmVisuDBMModification : public TfrmVisuDBM {
    Q_OBJECT
  public:
    explicit TfrmVisuDBMModification(QWidget* parent = nullptr) : TfrmVisuDBM(parent) {}
};

// The openers of "ActionDOSaisie" and "ActionDBMSaisie".
void RegisterDecisionWindows();

}  // namespace qor::pilvo::budget_decisions
