<?xml version="1.0" encoding="UTF-8"?>
<!-- The printed form of a version-3 CT600: the company, the period and every box of the return with its value. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:ct="http://www.govtalk.gov.uk/taxation/CT/5" exclude-result-prefixes="ct">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>
  <xsl:variable name="ret" select="//ct:IRenvelope/ct:CompanyTaxReturn"/>
  <xsl:template match="/">
    <html lang="en">
      <head>
        <meta charset="UTF-8"/>
        <title>CT600 Company Tax Return</title>
        <style>
          body { font-family: sans-serif; margin: 2em; }
          h1 { font-size: 1.4em; }
          table { border-collapse: collapse; }
          td, th { border: 1px solid #999; padding: 2px 8px; text-align: left; }
          td.value { text-align: right; font-family: monospace; }
        </style>
      </head>
      <body>
        <h1>Company Tax Return CT600 (2015) Version 3</h1>
        <p>Company name: <span id="company-name"><xsl:value-of select="$ret/ct:CompanyInformation/ct:CompanyName"/></span></p>
        <p>Company registration number: <span id="registration"><xsl:value-of select="$ret/ct:CompanyInformation/ct:RegistrationNumber"/></span></p>
        <p>Tax reference: <span id="utr"><xsl:value-of select="$ret/ct:CompanyInformation/ct:Reference"/></span></p>
        <p>Period covered by this return: <span id="period"><xsl:value-of select="$ret/ct:CompanyInformation/ct:PeriodCovered/ct:From"/>
          to <xsl:value-of select="$ret/ct:CompanyInformation/ct:PeriodCovered/ct:To"/></span></p>
        <p>Return type: <xsl:value-of select="$ret/@ReturnType"/></p>
        <p>IRmark: <span id="irmark"><xsl:value-of select="//ct:IRheader/ct:IRmark"/></span></p>
        <table>
          <tr><th>Box</th><th>Value</th></tr>
          <xsl:for-each select="$ret//*[not(*)]">
            <tr>
              <td><xsl:for-each select="ancestor::*[count(ancestor::ct:CompanyTaxReturn) &gt; 0]"><xsl:value-of select="local-name()"/> / </xsl:for-each><xsl:value-of select="local-name()"/></td>
              <td class="value"><xsl:value-of select="."/></td>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
