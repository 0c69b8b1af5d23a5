// The selection value as the first subsystem defines it.
namespace demo {
struct TValeurSelection {
    int code;
    int rang;
};
}  // namespace demo

int demoRangPremier(const demo::TValeurSelection& valeur) { return valeur.code + valeur.rang; }
