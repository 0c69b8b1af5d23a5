// The unit that carries a shared precompiled header; the targets of its kind reuse that header.
