#pragma once
// The backup base "KLV_Svg.gdb" the outside backup tool reads: every InterBase base an installation
// restores is recorded there with its application, group, establishment and account, a removed base
// marked inactive. Its structure is brought to the level the installer expects and the site source is
// kept there. Every value reaches its statements as a bound parameter; every operation leaves a trace
// file, the ten last kept, where a password only ever shows as asterisks.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include "quentar/base/installation.h"
#include "quentar/base/param_install.h"

namespace qor::quentar::interbase {

class ErreurSvg : public std::runtime_error {
  public:
    explicit ErreurSvg(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString texte() const { return QString::fromUtf8(what()); }
};

inline constexpr const char* kNiveauRequis = "0003";

class TDMSvg {
  public:
    explicit TDMSvg(const Installation& installation);
    ~TDMSvg();
    TDMSvg(const TDMSvg&) = delete;
    TDMSvg& operator=(const TDMSvg&) = delete;

    // Connects to the backup base of the parameter set's unit (again only when it is another one),
    // brings its structure up to level 0003 and stores the site source. Raises ErreurSvg.
    void Initialisation(const TParamInstall& param);
    // Records one restored base; raises ErreurSvg.
    void Enregistrer(const TParamInstall& param, const QString& appli, const QString& appliNomLong, const QString& groupe,
                     const QString& groupeNomLong, bool useZavora, const QString& motDePasse, const QString& utilisateur,
                     const QString& chemin, const QString& codeEtablissement);
    // Marks the base of that path inactive; never raises.
    void Desactiver(const TParamInstall& param, const QString& chemin) noexcept;

    bool CheckVersion();
    void RegisterSourceMDP(const QString& source);
    const QString& Niveau() const { return niveau_; }
    const QString& CheminBase() const { return chemin_; }
    const QStringList& Trace() const { return trace_; }

    // The statement helpers, parameters bound in order; `masque` names the parameter index traced as
    // asterisks (-1: none).
    void ExecuteSQL(const QString& sql, const QStringList& valeurs, int masque = -1);
    std::optional<QString> ActiveSQL(const QString& sql, const QStringList& valeurs);

  private:
    struct Connexion;
    const Installation& inst_;
    std::unique_ptr<Connexion> cx_;
    QString chemin_;
    QString niveau_ = QStringLiteral("0000");
    QStringList trace_;
    QString fichierTrace_;

    void tracer(const QString& ligne) { trace_ << ligne; }
    void ecrireTrace() noexcept;
    void appliquerPatchs();
    void valider();
};

// Where the backup base lies on the parameter file's unit (unit form).
QString CheminUniteSvg(const TParamInstall& param);

}  // namespace qor::quentar::interbase
