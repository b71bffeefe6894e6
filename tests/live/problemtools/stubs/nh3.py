"""Stands in for nh3 (HTML sanitising for Markdown statements), imported by
problemtools at load time and never called on a package with no Markdown
statement."""


def clean(html, **kwargs):
    raise NotImplementedError("nh3 is stubbed: no Markdown statements here")
