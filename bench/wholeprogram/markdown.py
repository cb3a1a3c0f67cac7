"""Markdown tables as the report prints them. A table is a list of
columns, each with its title, its alignment and how its cell is made from
what one row measured, so that a new figure is one more column."""

import collections

LEFT, RIGHT = "---", "---:"

# A column: its title, its alignment (LEFT or RIGHT), and a function from
# what a row measured to the cell.
Column = collections.namedtuple("Column", "title align cell")


def line(cells):
    """One line of a table; an empty cell is left blank."""
    return "|" + "|".join(f" {cell} " if cell != "" else " " for cell in cells) + "|"


def print_header(columns):
    """The titles and the alignment line."""
    print(line(column.title for column in columns))
    print(line(column.align for column in columns))


def print_row(columns, measured):
    """One row, each cell made from `measured` in the columns' order."""
    print(line(column.cell(measured) for column in columns))
