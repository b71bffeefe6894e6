"""Stands in for colorlog, which Debian 12 does not package for this Python:
problemtools only calls basicConfig with a colour field in its format."""
import logging


def basicConfig(format="%(levelname)s %(message)s", **kwargs):
    logging.basicConfig(format=format.replace("%(log_color)s", ""), **kwargs)
