/*
 * Runs a transfer from a dialog: the user picks a folder, and OK checks it, has the files produced
 * in a working folder, zips them and puts the zip in the chosen folder. The kind, part and file
 * list must be set before the folder is proposed or OK is pressed, as the checks, the zip and the
 * log read them. The checked folder is kept in `destination_`, which the later steps use instead
 * of the edit. A failure before the files are complete leaves the dialog open for another try;
 * once the zip step is reached, the dialog closes whatever its result.
 */
#include "framework/ui/transfer_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "framework/commit_hook.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "platform/file/whole_file.h"

namespace qor {

namespace {

const QString kEchec = QStringLiteral("Problème lors du transfert. Transfert non effectué.\rConsultez le journal de l'application.");
// Shown when a numbered transfer went through but its zip could not be put in place; without a
// number, kEchec is shown instead.
const QString kEchecReprise = QStringLiteral(
    "Problème lors du transfert.\rVous devez effectuer une reprise de transfert.\rConsultez le journal de l'application.");

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// The hourglass for the length of a scope.
class Sablier {
public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would restore twice for one push.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// "%1".."%9" of `format` replaced in one pass, so that a value holding "%2" stays as it is.
QString remplacer(const QString& format, const QStringList& valeurs) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Only a single digit is read, so "%10" is value 1 followed by "0". "%0", a number past
        // the list and a lone "%" stay as written. With values {"%2", "x"}, "%1-%2" gives "%2-x".
        const int n = i + 1 < format.size() && format[i] == QLatin1Char('%') ? format[i + 1].digitValue() : -1;
        if (n >= 1 && n <= valeurs.size()) {
            out += valeurs.at(n - 1);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

TfrmModeleTransfertCB_CG::TfrmModeleTransfertCB_CG(TdmMain& dm, const SessionContext& contexte,
                                                   std::int64_t transfertARefaire, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      contexte_(contexte),
      transfertARefaire_(transfertARefaire),
      transferts_(std::make_unique<TdmTransferts>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(600);  // a standard folder path shows whole
    repTravail_ = dm_.GetRepTransfertTemp();

    gbDossier_ = new QGroupBox(QStringLiteral("Dossier de transfert"), this);
    edRepertoire_ = new QLineEdit(gbDossier_);
    edRepertoire_->setObjectName(QStringLiteral("edRepertoire"));
    btParcourir_ = new QPushButton(QStringLiteral("&Parcourir"), gbDossier_);
    btParcourir_->setObjectName(QStringLiteral("btParcourir"));
    auto* ligneDossier = new QHBoxLayout(gbDossier_);
    ligneDossier->addWidget(edRepertoire_, 1);
    ligneDossier->addWidget(btParcourir_);

    btOK_ = BoutonGere<TBoutonOK>(this);
    btOK_->setObjectName(QStringLiteral("btOK"));
    btOK_->setDefault(true);
    btAnnuler_ = new TBoutonAnnuler(this);
    btAnnuler_->setObjectName(QStringLiteral("btAnnuler"));
    BoutonAide1_ = new TBoutonAide(this);
    BoutonAide1_->setObjectName(QStringLiteral("BoutonAide1"));
    auto* pied = new QHBoxLayout;
    pied->addStretch(1);
    pied->addWidget(btOK_);
    pied->addWidget(btAnnuler_);
    pied->addWidget(BoutonAide1_);

    auto* l = new QVBoxLayout(this);
    l->addWidget(gbDossier_);
    l->addLayout(pied);

    connect(btOK_, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btParcourir_, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    // The help context is read at the click, so a value set after construction counts.
    connect(BoutonAide1_, &QPushButton::clicked, this, [this] { ShowHelpContext(contexteAide_); });
}

TfrmModeleTransfertCB_CG::~TfrmModeleTransfertCB_CG() = default;

void TfrmModeleTransfertCB_CG::Initialiser() { InitialiserTransfert(); }

// Shares `dossierPropose_` with showEvent: whichever comes first proposes the folder, and a later
// show leaves what the user typed. Here an error in the proposal reaches the caller.
int TfrmModeleTransfertCB_CG::Executer() {
    if (!dossierPropose_) {
        dossierPropose_ = true;
        ProposerDossier();
    }
    return ExecuterDialogue(*this);
}

void TfrmModeleTransfertCB_CG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!dossierPropose_) {
        // Set before the proposal, so that a proposal that fails is not tried again at the next
        // show. The call is guarded because an exception must not travel out through Qt's event
        // delivery.
        dossierPropose_ = true;
        RunGuarded([this] { ProposerDossier(); });
    }
}

void TfrmModeleTransfertCB_CG::DefinirGenre(const QString& genre, const QString& partie, const QStringList& fichiers) {
    genre_ = genre;
    partie_ = partie;
    fichiers_ = fichiers;
}

// True only for the Ignore button; Cancel or any other result counts as a refusal.
bool TfrmModeleTransfertCB_CG::IgnorerPrecedentNonRecu(int numero, const QString& etablissement, int exercice) {
    return MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, établissement %2, exercice %3) n'a pas "
                                        "été réceptionné.")
                             .arg(numero)
                             .arg(PartieEtablissementTransfert(etablissement))
                             .arg(exercice),
                         mtWarning, TMsgDlgButtons{mbCancel, mbIgnore}, 0) == mrIgnore;
}

// Two agreements are needed: ignoring the unreceived transfer, then confirming its deletion.
// Refusing the first skips the second question.
bool TfrmModeleTransfertCB_CG::ConfirmerPrecedentNonRecu(int numero, const QString& etablissement, int exercice) {
    const QString etab = PartieEtablissementTransfert(etablissement);
    if (!IgnorerPrecedentNonRecu(numero, etablissement, exercice)) return false;
    return MessageDlgQOR(QStringLiteral("Confirmez-vous la suppression du transfert n° %1, établissement %2 ?")
                             .arg(numero)
                             .arg(etab),
                         mtConfirmation, mbYesNo, 0) == mrYes;
}

void TfrmModeleTransfertCB_CG::ProposerDossier() {
    edRepertoire_->setText(transferts_->DossierParDefaut(RepTransfert, genre_));
}

void TfrmModeleTransfertCB_CG::btParcourirClick() {
    TFolderDialog fdRepCG(this);
    fdRepCG.SetTitle(TFolderDialog::kDefaultTitle);
    fdRepCG.SetText(QStringLiteral("Sélectionnez le dossier de transfert"));
    fdRepCG.SetOptions({bfFileSysDirsOnly, bfScreenCenter});
    fdRepCG.SetDirectory(edRepertoire_->text().trimmed());
    // Cancelling the folder dialog leaves the typed folder as it was.
    if (fdRepCG.Execute()) edRepertoire_->setText(fdRepCG.Directory());
    edRepertoire_->setFocus();
}

// The folder edit is not disabled; typing there after the checks changes nothing, since the
// transfer works from `destination_`.
void TfrmModeleTransfertCB_CG::activerBoutons(bool actifs) {
    btOK_->setEnabled(actifs);
    btAnnuler_->setEnabled(actifs);
    BoutonAide1_->setEnabled(actifs);
    btParcourir_->setEnabled(actifs);
}

// Loops until the folder exists or the user declines to create it, so true means it existed at the
// last look. Missing parent folders are created too.
bool TfrmModeleTransfertCB_CG::ExisteDossier(const QString& dossier) {
    while (!QDir(dossier).exists()) {
        const int r = MessageDlgQOR(QStringLiteral("Dossier de transfert introuvable : ") + dossier +
                                        QStringLiteral("\r\nVoulez-vous le créer ?"),
                                    mtWarning, mbYesNo, 0);
        if (r != mrYes) return false;
        QDir().mkpath(dossier);  // a failure asks again
    }
    return true;
}

bool TfrmModeleTransfertCB_CG::TestEcriture(const QString& dossier) {
    // A file begun in the folder and never put in place: the folder takes files, and nothing is left.
    try {
        file::WholeFile essai(QDir(dossier).filePath(QStringLiteral("essais")));
    } catch (const file::FileWriteError&) {
        avertir(QStringLiteral("Ecriture sur le dossier de transfert impossible."));
        return false;
    }
    return true;
}

// Goes from the cheapest check to the last: a folder given, existing, free of a blocking earlier
// transfer, then writable. Each refusal stops the rest.
bool TfrmModeleTransfertCB_CG::ControlerDossier() {
    const QString dossier = NormaliserDossierTransfert(edRepertoire_->text());
    if (dossier.isEmpty()) {
        // A blank edit too: it never stands for the root of the disk.
        const QString texte = currentProgram().transferEmptyFolderWarning;
        avertir(texte.isEmpty() ? QStringLiteral("Renseignez le dossier de transfert") : texte);
        return false;
    }
    // Set before the checks below, because ControlerTransfertsPrecedents reads the member.
    destination_ = dossier;
    if (!ExisteDossier(destination_)) return false;
    if (!ControlerTransfertsPrecedents()) return false;
    return TestEcriture(destination_);
}

bool TfrmModeleTransfertCB_CG::ControlerTransfertsPrecedents() {
    // Left empty when there is no reception test, so that the callee receives no function to ask
    // rather than DejaReceptionne's fixed yes.
    TdmTransferts::TestReception test;
    if (AUnTestDeReception()) test = [this](const QString&, const QString& zip) { return DejaReceptionne(zip); };
    return transferts_->ControlerTransfertsPrecedents(repTravail_, destination_, genre_, partie_, fichiers_, test,
                                                      &avertir);
}

bool TfrmModeleTransfertCB_CG::DejaReceptionne(const QString&) { return true; }

void TfrmModeleTransfertCB_CG::MessageFinOK(int numero) {
    MessageDlgQOR(QStringLiteral("Transfert effectué avec succès."), mtInformation, mbOKOnly, 0);
    const ProgramDescription& prog = currentProgram();
    QString format = numero != 0 ? prog.transferSuccessLog : prog.transferSuccessLogUnnumbered;
    if (format.isEmpty())
        format = numero != 0 ? QStringLiteral("%1 , Etab. %2, transfert n° %3 réussi en %4 le %5 ")
                             : QStringLiteral("%1 , Etab. %2, transfert réussi en %4 le %5 ");
    // The log names either the part or the establishment, as the program's description chooses.
    const QString etab = prog.transferLogNamesPart ? partie_ : PartieEtablissementTransfert(contexte_.etablissementId);
    // Values are taken by position: the unnumbered text skips %3, yet %4 is still the folder and
    // %5 the date. QString::arg would fill the lowest marker left and shift them.
    dm_.Log('I',
            prog.longLogPrefix + remplacer(format, {genre_, etab, QString::number(numero), destination_,
                                                    contexte_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"))}),
            QStringLiteral("TfrmModeleTransfertCB_CG.MessageFinOK"));
}

void TfrmModeleTransfertCB_CG::btOKClick() {
    activerBoutons(false);
    // Gives the buttons back on every way out, including an exception thrown by the transfer.
    struct Reactiver {
        TfrmModeleTransfertCB_CG* w;
        ~Reactiver() { w->activerBoutons(true); }
    } reactiver{this};
    // Set again at each try, so that a transfer that clears it silences the general failure
    // message for that try only.
    afficherMessageEchec_ = true;
    if (!ControlerDossier()) return;

    // -1 means failure, 0 a success without a number, and another value is the transfer's number.
    int numero = -1;
    bool zipFait = false;
    {
        Sablier sablier;
        // Files left by an earlier try would otherwise pass the presence tests below and be sent
        // as this transfer's.
        TdmTransferts::SupprimeFichiers(repTravail_, fichiers_);
        // The set's zip is written when the heir's writer commits, before the commit: a set whose
        // zip the disk refused is never marked sent. A writer that writes its files after its
        // commit gets its zip made after it, as before.
        TZipEnvoi envoi(destination_, genre_, partie_);
        QString echecZip;
        {
            // The hook lives only for this block, so that commits made after the writer returns do
            // not run it.
            AvantValidation avant(dm_, [&] {
                // Nothing to do if the zip is already written or the set is still incomplete: with
                // several commits, the first one that finds all the files makes the zip.
                if (envoi.Ecrit() || !TdmTransferts::FichiersPresents(repTravail_, fichiers_)) return;
                try {
                    envoi.Ecrire(repTravail_, fichiers_);
                } catch (const std::exception& e) {
                    // The text is kept before rethrowing: it tells the outer catch that the zip
                    // failed, not the writer.
                    echecZip = QString::fromUtf8(e.what());
                    throw;
                }
            });
            try {
                numero = EffectuerTransfert();
            } catch (const std::exception&) {
                // An error that did not come from the zip goes on to the click's guard; a zip
                // error becomes the ordinary failure below, with its own text.
                if (echecZip.isEmpty()) throw;
                numero = -1;
            }
        }
        // A returned number is not enough: 12 with a file missing is a failure too, and what was
        // produced is removed.
        const bool presents = numero != -1 && TdmTransferts::FichiersPresents(repTravail_, fichiers_);
        if (!presents) {
            TdmTransferts::SupprimeFichiers(repTravail_, fichiers_);
            // A zip error is shown even if the transfer cleared `afficherMessageEchec_`.
            if (!echecZip.isEmpty()) {
                dm_.Log('W', currentProgram().longLogPrefix + echecZip, QStringLiteral("TfrmModeleTransfertCB_CG.btOKClick"));
                avertir(echecZip + QStringLiteral("\r") + kEchec);
            } else if (afficherMessageEchec_) {
                avertir(kEchec);
            }
            return;
        }
        // A zip made before the commit only has to be installed; otherwise the files were written
        // after it and are zipped now.
        zipFait = envoi.Ecrit()
                      ? transferts_->InstallerZip(envoi, repTravail_, destination_, fichiers_, numero, partie_, genre_)
                      : transferts_->ZipTransfert(repTravail_, destination_, fichiers_, numero, partie_, genre_);
    }
    if (!zipFait) {
        // At this point the writer has finished: number 12 asks for a recovery, number 0 reports a
        // plain failure.
        avertir(numero != 0 ? kEchecReprise : kEchec);
        done(mrCancel);
        return;
    }
    MessageFinOK(numero);
    done(mrOk);
}

}  // namespace qor
