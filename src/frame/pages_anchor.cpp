// Keeps the screens' library non-empty while an area has no screen yet.
namespace vexa_pages_anchor {
int anchor() {
    return 0;
}
} // namespace vexa_pages_anchor
