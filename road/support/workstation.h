#pragma once
// The two workstations of the road on one demonstration base of the year 2018: each program with its
// own connection and establishment, switched in turn as the user moves from one program's screen to
// the other's.
#include <QDate>
#include <QString>
#include <memory>

#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace qor::road {

// The demonstration's agency, where both programs work.
inline const QString kEtablissement = QStringLiteral("0750001A");
// The working date of the road: after every document of the demonstration, so that the runs limited
// to this day take only the road's own.
inline const QDate kJour(2018, 6, 20);

// A base of the test server: the demonstration made afresh (once per process; each road builds its
// own with `Nouvelle`).
class BaseRoute {
  public:
    // A new demonstration base named after `suffixe`; the previous one of the process stays until exit.
    static QString Nouvelle(const QString& suffixe);
};

// One workstation: its program, its own connection to the base, its current establishment.
class Poste {
  public:
    Poste(const QString& base, const ProgramDescription& programme);
    ~Poste();
    Poste(const Poste&) = delete;
    Poste& operator=(const Poste&) = delete;

    // Makes this workstation the current one (the program, its main module and establishment).
    void Activer();
    SessionContext Context() const;
    TdmMain& Dm() { return *dm_; }
    db::Connection& C() { return dm_->MyConnection(); }
    int ConnectionId() { return static_cast<int>(C().ConnectionId()); }
    // Opens a new connection after the server killed this one.
    void Reconnecter();

  private:
    QString base_;
    const ProgramDescription* programme_;
    std::unique_ptr<TdmMain> dm_;
    TEtablissement etablissement_;
};

}  // namespace qor::road
